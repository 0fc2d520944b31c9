// fixed_step.h: the game moves in fixed steps of 1/60 s whatever the frame time. A frame runs the steps its time
// holds and carries the rest to the next frame, so a slow or fast frame changes neither how far nor how long
// anything moves: a dash covers the same ground at 15 frames a second as at 120.
#pragma once

#include "ecs/registry.h"

inline constexpr float kFixedStep = 1.0f / 60.0f; // seconds
// A longer frame (a debugger pause, a suspended laptop) counts as this long, so it does not fling the player across
// the map or stall the next frame with thousands of steps.
inline constexpr float kMaxSteppedFrame = 1.0f;

struct FixedStepClock
{
    float carried = 0.0f; // frame time not yet stepped, seconds
};

// How many steps to run for a frame of frameTime seconds, the time carried from earlier frames included; keeps the
// rest. A frame within a thousandth of a step of a whole number of steps runs that number, so 60 frames a second
// run one step each however their time was rounded. No steps for a zero, negative or NaN frame time.
int TakeFixedSteps(FixedStepClock& clock, float frameTime);

// InputSystem, keeping a dash press that no step has read yet: a frame shorter than a step may run none, and the
// press it saw must reach the next step rather than be lost to the next frame's read.
void ReadInputForSteps(ecs::Registry& registry);

// Marks this frame's presses as read, after the first step: a press starts one dash, however many steps follow.
void MarkPressesRead(ecs::Registry& registry);
