// Gamepads through SDL's game controller path (virtual pads plugged in and out headless) and scripted pads.
#include "headless_window.h"
#include "support/wait_for.h"

#include <SDL.h>
#include <memory>
#include <tuple>
#include <utility>

namespace
{

// A virtual SDL game controller with every standard button and axis, as a USB pad would appear.
class VirtualPad
{
  public:
    // Asks SDL for a virtual game controller with one axis per standard axis, one button per
    // standard button and no hats, then opens it so its state can be set. If attaching fails,
    // joystick stays null and Ready reports false.
    VirtualPad()
    {
        deviceIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
        if (deviceIndex >= 0) joystick = SDL_JoystickOpen(deviceIndex);
    }
    // Unplugging on destruction keeps a failed test from leaving a pad attached for the next one.
    ~VirtualPad()
    {
        Unplug();
    }
    // Copies would close and detach the same joystick twice.
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool Ready() const
    {
        return joystick != nullptr;
    }
    // The controller enum value is used directly as the virtual joystick's button index, and
    // SetAxis does the same for axes.
    void SetButton(SDL_GameControllerButton button, bool down)
    {
        SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
    }
    void SetAxis(SDL_GameControllerAxis axis, Sint16 value)
    {
        SDL_JoystickSetVirtualAxis(joystick, axis, value);
    }
    // Detaching needs a device index, and indices shift as pads come and go. So the instance id is
    // taken before closing and matched against the current device list. The null check makes a
    // second call, as from the destructor after an explicit Unplug, do nothing.
    void Unplug()
    {
        if (joystick == nullptr) return;
        const SDL_JoystickID instance = SDL_JoystickInstanceID(joystick);
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int index = 0; index < SDL_NumJoysticks(); ++index)
        {
            if (SDL_JoystickGetDeviceInstanceID(index) == instance) SDL_JoystickDetachVirtual(index);
        }
    }

  private:
    int deviceIndex = -1;
    SDL_Joystick* joystick = nullptr;
};

using Gamepad = HeadlessWindow;

// Counts every button number from 0 through the one just past GAMEPAD_BUTTON_RIGHT_THUMB, so a
// press that reads on two numbers shows as a count above one.
int ButtonsDown(int gamepad)
{
    int count = 0;
    for (int button = 0; button <= GAMEPAD_BUTTON_RIGHT_THUMB + 1; ++button)
        count += IsGamepadButtonDown(gamepad, button) ? 1 : 0;
    return count;
}

} // namespace

TEST_F(Gamepad, PluggedInPadIsPickedUpAtTheNextPoll)
{
    // With no pad plugged in, slot 0 reads as absent, with an empty name and no axes.
    EXPECT_FALSE(IsGamepadAvailable(0));
    EXPECT_STREQ(GetGamepadName(0), "");
    EXPECT_EQ(GetGamepadAxisCount(0), 0);
    VirtualPad pad;
    ASSERT_TRUE(pad.Ready()) << SDL_GetError();
    // The pad appears only at this poll. The 6 axes follow from the pad having been made with
    // SDL_CONTROLLER_AXIS_MAX axes.
    PollInputEvents();
    EXPECT_TRUE(IsGamepadAvailable(0));
    EXPECT_STRNE(GetGamepadName(0), "");
    EXPECT_EQ(GetGamepadAxisCount(0), 6);
    EXPECT_FALSE(IsGamepadAvailable(1));
}

TEST_F(Gamepad, ButtonsCarryRaylibsNumbers)
{
    // Each row gives an SDL button and the raylib button number expected for it.
    const std::pair<SDL_GameControllerButton, int> cases[] = {{SDL_CONTROLLER_BUTTON_DPAD_UP, 1},
                                                              {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 2},
                                                              {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 3},
                                                              {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 4},
                                                              {SDL_CONTROLLER_BUTTON_Y, 5},
                                                              {SDL_CONTROLLER_BUTTON_B, 6},
                                                              {SDL_CONTROLLER_BUTTON_A, 7},
                                                              {SDL_CONTROLLER_BUTTON_X, 8},
                                                              {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 9},
                                                              {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 11},
                                                              {SDL_CONTROLLER_BUTTON_BACK, 13},
                                                              {SDL_CONTROLLER_BUTTON_GUIDE, 14},
                                                              {SDL_CONTROLLER_BUTTON_START, 15},
                                                              {SDL_CONTROLLER_BUTTON_LEFTSTICK, 16},
                                                              {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 17}};
    VirtualPad pad;
    ASSERT_TRUE(pad.Ready()) << SDL_GetError();
    // The first poll picks up the pad, so later polls see only button changes.
    PollInputEvents();
    for (const auto& [sdlButton, raylibButton] : cases)
    {
        pad.SetButton(sdlButton, true);
        PollInputEvents();
        EXPECT_TRUE(IsGamepadButtonPressed(0, raylibButton)) << raylibButton;
        EXPECT_TRUE(IsGamepadButtonDown(0, raylibButton)) << raylibButton;
        EXPECT_FALSE(IsGamepadButtonUp(0, raylibButton)) << raylibButton;
        EXPECT_EQ(ButtonsDown(0), 1) << raylibButton;
        // This poll has no change: the press reads for one poll only while the button stays down.
        PollInputEvents();
        EXPECT_FALSE(IsGamepadButtonPressed(0, raylibButton)) << raylibButton << " pressed lasts one frame";
        pad.SetButton(sdlButton, false);
        PollInputEvents();
        // SDL holds the guide button's release back for a quarter of a second (it may open a system menu).
        if (sdlButton == SDL_CONTROLLER_BUTTON_GUIDE)
        {
            // Polls repeatedly, through the second lambda, until the guide button's release is
            // reported, so the checks below see it.
            ASSERT_TRUE(test_support::WaitFor([] { return IsGamepadButtonReleased(0, GAMEPAD_BUTTON_MIDDLE); },
                                              [] { PollInputEvents(); }));
        }
        EXPECT_TRUE(IsGamepadButtonReleased(0, raylibButton)) << raylibButton;
        EXPECT_TRUE(IsGamepadButtonUp(0, raylibButton)) << raylibButton;
    }
}

// Full scale reads as ±1: 32767 gives 1, -32768 gives -1, and -16384 gives -0.5 within 1e-3. The
// right trigger at full also reads as a button down, while the untouched left trigger reads 0 and
// up.
TEST_F(Gamepad, SticksReadMinusOneToOneAndTriggersAlsoReadAsButtons)
{
    VirtualPad pad;
    ASSERT_TRUE(pad.Ready()) << SDL_GetError();
    PollInputEvents();
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    pad.SetAxis(SDL_CONTROLLER_AXIS_RIGHTX, -16384);
    pad.SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    PollInputEvents();
    EXPECT_FLOAT_EQ(GetGamepadAxisMovement(0, GAMEPAD_AXIS_LEFT_X), 1.0f);
    EXPECT_FLOAT_EQ(GetGamepadAxisMovement(0, GAMEPAD_AXIS_LEFT_Y), -1.0f); // pushed up
    EXPECT_NEAR(GetGamepadAxisMovement(0, GAMEPAD_AXIS_RIGHT_X), -0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(GetGamepadAxisMovement(0, GAMEPAD_AXIS_RIGHT_TRIGGER), 1.0f);
    EXPECT_FLOAT_EQ(GetGamepadAxisMovement(0, GAMEPAD_AXIS_LEFT_TRIGGER), 0.0f);
    EXPECT_TRUE(IsGamepadButtonDown(0, GAMEPAD_BUTTON_RIGHT_TRIGGER_2));
    EXPECT_FALSE(IsGamepadButtonDown(0, GAMEPAD_BUTTON_LEFT_TRIGGER_2));
}

// A pad pulled out mid-walk must not leave its stick or buttons held.
TEST_F(Gamepad, UnpluggedPadIsGoneAndLeavesNothingHeld)
{
    VirtualPad pad;
    ASSERT_TRUE(pad.Ready()) << SDL_GetError();
    PollInputEvents();
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    PollInputEvents();
    ASSERT_TRUE(IsGamepadButtonDown(0, GAMEPAD_BUTTON_RIGHT_FACE_DOWN));

    // Unplug detaches the pad. The next poll must drop its slot, release the held button and zero
    // the stick.
    pad.Unplug();
    PollInputEvents();
    EXPECT_FALSE(IsGamepadAvailable(0));
    EXPECT_FALSE(IsGamepadButtonDown(0, GAMEPAD_BUTTON_RIGHT_FACE_DOWN));
    EXPECT_EQ(GetGamepadAxisMovement(0, GAMEPAD_AXIS_LEFT_X), 0.0f);
    EXPECT_STREQ(GetGamepadName(0), "");
}

TEST_F(Gamepad, PadsTakeTheFirstFreeSlotInPlugOrder)
{
    // Held by pointer so the first pad can be unplugged, through its destructor, while the second
    // stays.
    auto first = std::make_unique<VirtualPad>();
    VirtualPad second;
    ASSERT_TRUE(first->Ready() && second.Ready()) << SDL_GetError();
    PollInputEvents();
    // Only the second pad presses B, so B must show on slot 1 and not on slot 0.
    second.SetButton(SDL_CONTROLLER_BUTTON_B, true);
    PollInputEvents();
    EXPECT_TRUE(IsGamepadAvailable(0) && IsGamepadAvailable(1));
    EXPECT_FALSE(IsGamepadButtonDown(0, GAMEPAD_BUTTON_RIGHT_FACE_RIGHT));
    EXPECT_TRUE(IsGamepadButtonDown(1, GAMEPAD_BUTTON_RIGHT_FACE_RIGHT));

    first.reset();
    PollInputEvents();
    EXPECT_FALSE(IsGamepadAvailable(0));
    EXPECT_TRUE(IsGamepadButtonDown(1, GAMEPAD_BUTTON_RIGHT_FACE_RIGHT)) << "the other pad keeps its number";
    // The third pad arrives while slot 0 is empty and slot 1 is held, so it takes slot 0.
    VirtualPad third;
    PollInputEvents();
    EXPECT_TRUE(IsGamepadAvailable(0)) << "a new pad fills the freed slot";
}

TEST_F(Gamepad, ScriptedEventsMakeAPresentPad)
{
    // Injected events queue until the next poll, and the first event on a slot makes a scripted
    // pad present there.
    InjectGamepadButtonEvent(0, GAMEPAD_BUTTON_RIGHT_FACE_DOWN, true);
    EXPECT_FALSE(IsGamepadAvailable(0)) << "queued events wait for the next poll";
    InjectGamepadAxisEvent(0, GAMEPAD_AXIS_LEFT_Y, 0.6f);
    PollInputEvents();
    EXPECT_TRUE(IsGamepadAvailable(0));
    EXPECT_STREQ(GetGamepadName(0), "Scripted gamepad");
    EXPECT_TRUE(IsGamepadButtonPressed(0, GAMEPAD_BUTTON_RIGHT_FACE_DOWN));
    EXPECT_FLOAT_EQ(GetGamepadAxisMovement(0, GAMEPAD_AXIS_LEFT_Y), 0.6f);
    InjectGamepadButtonEvent(0, GAMEPAD_BUTTON_RIGHT_FACE_DOWN, false);
    PollInputEvents();
    EXPECT_TRUE(IsGamepadButtonReleased(0, GAMEPAD_BUTTON_RIGHT_FACE_DOWN));
    EXPECT_FLOAT_EQ(GetGamepadAxisMovement(0, GAMEPAD_AXIS_LEFT_Y), 0.6f) << "axes hold their last value";
}

TEST_F(Gamepad, NumbersOutOfRangeReadAsNothing)
{
    // Three injections: one with a valid pad and button, one to a pad number past the last slot,
    // and one on axis number 17. Only the first may have any effect.
    InjectGamepadButtonEvent(0, GAMEPAD_BUTTON_MIDDLE, true);
    InjectGamepadButtonEvent(9, GAMEPAD_BUTTON_MIDDLE, true);
    InjectGamepadAxisEvent(0, 17, 1.0f);
    PollInputEvents();
    const std::tuple<const char*, int, int> cases[] = {{"negative pad", -1, GAMEPAD_BUTTON_MIDDLE},
                                                       {"pad past the last slot", 9, GAMEPAD_BUTTON_MIDDLE},
                                                       {"unknown button", 0, GAMEPAD_BUTTON_UNKNOWN},
                                                       {"button past the last", 0, 18},
                                                       {"negative button", 0, -3}};
    // Out-of-range numbers read as nothing: not down, not pressed, and not up either.
    for (const auto& [name, gamepad, button] : cases)
    {
        EXPECT_FALSE(IsGamepadButtonDown(gamepad, button)) << name;
        EXPECT_FALSE(IsGamepadButtonPressed(gamepad, button)) << name;
        EXPECT_FALSE(IsGamepadButtonUp(gamepad, button)) << name;
    }
    // The valid injection from the same batch still took effect.
    EXPECT_TRUE(IsGamepadButtonDown(0, GAMEPAD_BUTTON_MIDDLE));
    EXPECT_EQ(GetGamepadAxisMovement(0, 17), 0.0f);
    EXPECT_EQ(GetGamepadAxisMovement(0, -1), 0.0f);
    // Injecting to pad 9 did not create a slot 9.
    EXPECT_FALSE(IsGamepadAvailable(9));
}
