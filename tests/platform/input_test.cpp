// Scripted keyboard and mouse input across polls and frames: pressed and released last exactly one frame.
#include "headless_window.h"

#include <SDL.h>
#include <array>
#include <string>
#include <vector>

namespace
{

// One key's three per-frame readings, gathered so that a single check can compare all of them at
// once.
struct KeyReading
{
    bool down;
    bool pressed;
    bool released;
};

// Reads down, pressed and released together, with no poll in between, so all three describe the
// same frame.
KeyReading ReadKey(int key)
{
    return {IsKeyDown(key), IsKeyPressed(key), IsKeyReleased(key)};
}

// Also checks that IsKeyUp is the exact opposite of down for the keys tested here. The `when` text
// marks which step of a script failed.
void ExpectKey(int key, KeyReading expected, const char* when)
{
    const KeyReading actual = ReadKey(key);
    EXPECT_EQ(actual.down, expected.down) << when;
    EXPECT_EQ(actual.pressed, expected.pressed) << when;
    EXPECT_EQ(actual.released, expected.released) << when;
    EXPECT_EQ(IsKeyUp(key), !expected.down) << when;
}

} // namespace

using ScriptedInput = HeadlessWindow;

// Injected events take effect only once EndDrawing has run, so each EndDrawing here moves the
// script on by one frame. Down lasts while the key is held. Pressed and released are each true for
// one frame only.
TEST_F(ScriptedInput, KeyIsPressedOnTheFirstFrameOnlyAndReleasedOnTheFrameAfter)
{
    InjectKeyEvent(KEY_D, true);
    // The down event is queued, but until the next poll the key still reads as up.
    ExpectKey(KEY_D, {false, false, false}, "queued events wait for the next poll");
    EndDrawing();
    ExpectKey(KEY_D, {true, true, false}, "first frame held");
    EndDrawing();
    ExpectKey(KEY_D, {true, false, false}, "second frame held");
    InjectKeyEvent(KEY_D, false);
    EndDrawing();
    ExpectKey(KEY_D, {false, false, true}, "frame after letting go");
    EndDrawing();
    ExpectKey(KEY_D, {false, false, false}, "later");
}

// Only one PollInputEvents runs after all three injections, so the press and release of W arrive
// in the same poll.
TEST_F(ScriptedInput, KeysAreIndependentAndATapInsideOnePollIsNeitherPressedNorReleased)
{
    InjectKeyEvent(KEY_LEFT_SHIFT, true);
    InjectKeyEvent(KEY_W, true);
    InjectKeyEvent(KEY_W, false);
    PollInputEvents();
    ExpectKey(KEY_LEFT_SHIFT, {true, true, false}, "shift");
    // W ends the poll up, and neither its press nor its release is reported.
    ExpectKey(KEY_W, {false, false, false}, "tapped W");
    // Only left shift was injected, so this shows each key's state is kept apart.
    ExpectKey(KEY_RIGHT_SHIFT, {false, false, false}, "the other shift");
}

// KEY_NULL, a negative code, 512 and a large value all lie outside the table. For these, IsKeyUp
// is false as well as IsKeyDown, so the rule checked in ExpectKey does not hold here.
TEST_F(ScriptedInput, KeysOutsideTheTableAreNeverDownOrUp)
{
    for (const int key : {static_cast<int>(KEY_NULL), -1, 512, 100000})
    {
        InjectKeyEvent(key, true);
        PollInputEvents();
        EXPECT_FALSE(IsKeyDown(key)) << key;
        EXPECT_FALSE(IsKeyPressed(key)) << key;
        EXPECT_FALSE(IsKeyUp(key)) << key;
    }
}

// The delta is the position minus its value at the previous poll. First poll: (10, 20) - (0, 0) =
// (10, 20). Second: (13, 16) - (10, 20) = (3, -4). Third, with no move: (0, 0).
TEST_F(ScriptedInput, MouseButtonsPositionDeltaAndWheel)
{
    InjectMouseMove({10.0f, 20.0f});
    InjectMouseButtonEvent(MOUSE_BUTTON_LEFT, true);
    InjectMouseWheel(-2.0f);
    PollInputEvents();
    EXPECT_EQ(GetMousePosition(), (Vector2{10.0f, 20.0f}));
    EXPECT_EQ(GetMouseDelta(), (Vector2{10.0f, 20.0f}));
    EXPECT_TRUE(IsMouseButtonPressed(MOUSE_BUTTON_LEFT));
    EXPECT_TRUE(IsMouseButtonDown(MOUSE_BUTTON_LEFT));
    EXPECT_FALSE(IsMouseButtonDown(MOUSE_BUTTON_RIGHT));
    EXPECT_EQ(GetMouseWheelMove(), -2.0f);

    InjectMouseMove({13.0f, 16.0f});
    InjectMouseButtonEvent(MOUSE_BUTTON_LEFT, false);
    PollInputEvents();
    EXPECT_EQ(GetMouseDelta(), (Vector2{3.0f, -4.0f}));
    EXPECT_TRUE(IsMouseButtonReleased(MOUSE_BUTTON_LEFT));
    EXPECT_FALSE(IsMouseButtonPressed(MOUSE_BUTTON_LEFT));
    EXPECT_EQ(GetMouseWheelMove(), 0.0f) << "the wheel counts for one poll only";

    PollInputEvents();
    EXPECT_EQ(GetMouseDelta(), (Vector2{0.0f, 0.0f}));
    EXPECT_FALSE(IsMouseButtonReleased(MOUSE_BUTTON_LEFT));
    // Button numbers outside the known range never read as down.
    for (const int button : {-1, 3, 99}) EXPECT_FALSE(IsMouseButtonDown(button)) << button;
}

// WindowShouldClose follows the pressed edge of Escape, not its down state, so it is true for one
// frame only.
TEST_F(ScriptedInput, EscapeAsksToCloseForTheFrameItWasPressed)
{
    EXPECT_FALSE(WindowShouldClose());
    InjectKeyEvent(KEY_ESCAPE, true);
    EndDrawing();
    EXPECT_TRUE(WindowShouldClose());
    EndDrawing();
    EXPECT_FALSE(WindowShouldClose()) << "holding Escape is not a new request";
}

// Files dropped by the window system and by a program gather in order until LoadDroppedFiles hands them over.
TEST_F(ScriptedInput, DroppedFilesGatherAtEachPollUntilHandedOver)
{
    EXPECT_FALSE(IsFileDropped());
    InjectDroppedFile("/maps/a.tmx");
    // This empty path is dropped from the list: the count below is 2, not 3.
    InjectDroppedFile("");
    EXPECT_FALSE(IsFileDropped()) << "queued drops wait for the next poll";
    EndDrawing();
    // A drop pushed straight onto SDL's own queue is picked up at the next poll. It lands after
    // the drop injected before the previous EndDrawing, which fixes the order checked below.
    SDL_Event drop{};
    drop.type = SDL_DROPFILE;
    drop.drop.file = SDL_strdup("/maps/tiles.tsx");
    ASSERT_EQ(SDL_PushEvent(&drop), 1);
    EndDrawing();
    ASSERT_TRUE(IsFileDropped()) << "a drop stays until it is loaded, whatever the frames in between";

    // Loading hands over every gathered path and empties the list. IsFileDropped turns false, and
    // a second load returns a count of 0.
    FilePathList files = LoadDroppedFiles();
    EXPECT_FALSE(IsFileDropped());
    ASSERT_EQ(files.count, 2u) << "an empty path is no drop";
    EXPECT_EQ(std::vector<std::string>(files.paths, files.paths + files.count),
              (std::vector<std::string>{"/maps/a.tmx", "/maps/tiles.tsx"}));
    // Each LoadDroppedFiles is matched by an UnloadDroppedFiles, including the one that returned
    // nothing.
    UnloadDroppedFiles(files);
    files = LoadDroppedFiles();
    EXPECT_EQ(files.count, 0u);
    UnloadDroppedFiles(files);
}

// This test has no fixture, so no window is open, and WindowShouldClose reports true.
TEST(WindowShouldClose, IsTrueWithoutAWindow)
{
    EXPECT_TRUE(WindowShouldClose());
}
