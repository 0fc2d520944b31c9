// The function keys, fed through the platform's scripted key events; and the screenshot names.
#include "app/developer_view.h"
#include "app/screenshot_file.h"
#include "game_runner.h"
#include "support/screen_capture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

using namespace test_support;

namespace
{

// Presses the keys in one poll, reads them as a frame would, then lets them go.
void PressAndHandle(const std::vector<int>& keys, DeveloperView& view)
{
    // All keys go down before a single poll, so a combination such as Alt+Enter is held together
    // in one frame. The second poll, after the release, leaves no key down for the next call or
    // test.
    for (const int key : keys) InjectKeyEvent(key, true);
    PollInputEvents();
    // This is called between the two polls, so the keys count as newly pressed in exactly this
    // frame and no other.
    HandleDeveloperKeys(view);
    for (const int key : keys) InjectKeyEvent(key, false);
    PollInputEvents();
}

} // namespace

using DeveloperKeys = HeadlessWindowTest;

TEST_F(DeveloperKeys, StartsWithOutlinesAndOverlayShownAndTheGraphHidden)
{
    const DeveloperView view;
    EXPECT_TRUE(view.colliders);
    EXPECT_TRUE(view.overlay);
    EXPECT_FALSE(view.frameGraph);
    EXPECT_FALSE(view.screenshotRequested);
}

TEST_F(DeveloperKeys, FunctionKeysToggleWhatTheyShow)
{
    const struct
    {
        const char* name;
        int key;
        // A pointer to member lets one loop read and compare whichever of the view's bool fields
        // the case names.
        bool DeveloperView::*flag;
    } cases[] = {{"F1 outlines", KEY_F1, &DeveloperView::colliders},
                 {"F2 overlay", KEY_F2, &DeveloperView::overlay},
                 {"F3 graph", KEY_F3, &DeveloperView::frameGraph}};
    for (const auto& c : cases)
    {
        DeveloperView view;
        // The flag is compared with its starting value, not with a fixed true or false, so the
        // check holds whichever way each flag starts.
        const bool initially = view.*c.flag;
        PressAndHandle({c.key}, view);
        EXPECT_NE(view.*c.flag, initially) << c.name;
        // This second call has no new poll, so the key is still down but not newly pressed, and
        // the flag must not flip back.
        HandleDeveloperKeys(view);
        EXPECT_NE(view.*c.flag, initially) << c.name << ": held is not pressed again";
        PressAndHandle({c.key}, view);
        EXPECT_EQ(view.*c.flag, initially) << c.name << ": pressed again";
    }
}

TEST_F(DeveloperKeys, F12AsksForAScreenshot)
{
    DeveloperView view;
    PressAndHandle({KEY_F12}, view);
    EXPECT_TRUE(view.screenshotRequested);
}

TEST_F(DeveloperKeys, F11AndAltEnterToggleBorderlessFullScreen)
{
    DeveloperView view;
    // The steps share one view and one window, so each expected state follows from the step
    // before. Enter alone leaves full screen on, and right Alt+Enter then turns it off.
    const std::tuple<const char*, std::vector<int>, bool> steps[] = {
        {"F11", {KEY_F11}, true},
        {"F11 again", {KEY_F11}, false},
        {"left Alt+Enter", {KEY_LEFT_ALT, KEY_ENTER}, true},
        {"Enter alone", {KEY_ENTER}, true},
        {"right Alt+Enter", {KEY_RIGHT_ALT, KEY_ENTER}, false},
    };
    for (const auto& [name, keys, borderless] : steps)
    {
        PressAndHandle(keys, view);
        EXPECT_EQ(IsWindowState(FLAG_BORDERLESS_WINDOWED_MODE), borderless) << name;
    }
    PollInputEvents(); // the window goes back to its size before the next test
}

// Alt let go in the same poll as Enter went down, as a quick Alt+Enter often is, still toggles (it was lost); Alt
// let go a poll before Enter does not.
TEST_F(DeveloperKeys, AQuickAltEnterToggles)
{
    for (const int alt : {KEY_LEFT_ALT, KEY_RIGHT_ALT})
    {
        DeveloperView view;
        InjectKeyEvent(alt, true);
        PollInputEvents();
        HandleDeveloperKeys(view);
        // Alt was down for one polled frame. Now Enter going down and Alt going up are queued into
        // the same poll, so Alt already reads as released in the frame that sees Enter.
        InjectKeyEvent(KEY_ENTER, true);
        InjectKeyEvent(alt, false);
        PollInputEvents();
        HandleDeveloperKeys(view);
        EXPECT_TRUE(IsWindowState(FLAG_BORDERLESS_WINDOWED_MODE)) << alt;
        InjectKeyEvent(KEY_ENTER, false);
        PollInputEvents();
        // Full screen is turned off here so that the next Alt key and the final check both start
        // windowed.
        ToggleBorderlessWindowed();
        PollInputEvents();
    }
    DeveloperView view;
    // Two separate calls put a poll with Alt already up between the Alt press and the Enter press.
    PressAndHandle({KEY_LEFT_ALT}, view);
    PressAndHandle({KEY_ENTER}, view);
    EXPECT_FALSE(IsWindowState(FLAG_BORDERLESS_WINDOWED_MODE)) << "Enter alone, a poll after Alt went up";
}

TEST(ScreenshotFile, NamesByLocalTimeAndNeverOverwrites)
{
    // The folder name depends only on the label and the process id, so the remove_all below is
    // what clears it. EXPECT failures do not stop the test before that line.
    const auto folder = game_test::MakeScratchDir("screenshot_names");
    // std::tm counts years from 1900 and months from zero, so these fields are offset to give the
    // year and month digits in the expected name.
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 4;
    when.tm_hour = 9;
    when.tm_min = 30;
    when.tm_sec = 5;
    const auto first = ScreenshotPath(folder, when);
    EXPECT_EQ(first, folder / "screenshots" / "gloamreach-20260304-093005.png");
    // Writing a file at the first path makes that name taken, so the next call for the same time
    // must return a name with a -2 suffix.
    std::filesystem::create_directories(first.parent_path());
    std::ofstream(first) << "taken";
    EXPECT_EQ(ScreenshotPath(folder, when), folder / "screenshots" / "gloamreach-20260304-093005-2.png");
    std::filesystem::remove_all(folder);
}
