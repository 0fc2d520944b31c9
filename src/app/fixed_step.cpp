// fixed_step.cpp: the step count of a frame and the dash presses carried to the step that reads them.
#include "app/fixed_step.h"

#include "ecs/components.h"
#include "systems/input_system.h"

#include <algorithm>
#include <vector>

namespace
{

// A thousandth of a step, so a sum that falls just short of a step through float rounding still
// counts as one.
constexpr float kStepTolerance = kFixedStep / 1000.0f;

} // namespace

int TakeFixedSteps(FixedStepClock& clock, float frameTime)
{
    // The negated test also rejects NaN; zero, negative or NaN time takes no step and leaves
    // carried unchanged.
    if (!(frameTime > 0.0f)) return 0;
    // Time above kMaxSteppedFrame is dropped, not carried.
    const float available = std::min(clock.carried + frameTime, kMaxSteppedFrame);
    // Example: carried 0 and a frame of 0.9995 steps gives 1.0005 with the tolerance, so one step,
    // and carried becomes -0.0005 of a step.
    const auto steps = static_cast<int>((available + kStepTolerance) / kFixedStep);
    clock.carried = available - static_cast<float>(steps) * kFixedStep;
    return steps;
}

void ReadInputForSteps(ecs::Registry& registry)
{
    std::vector<ecs::Entity> unread;
    // Dash presses not yet cleared by MarkPressesRead are noted before InputSystem runs.
    registry.view<const InputIntentComponent>().each([&](ecs::Entity entity, const InputIntentComponent& intent) {
        if (intent.dash.pressed) unread.push_back(entity);
    });
    InputSystem(registry);
    // Puts back any press InputSystem overwrote, so a press survives frames that took no step
    // until a step reads it.
    for (const ecs::Entity entity : unread) registry.get<InputIntentComponent>(entity).dash.pressed = true;
}

void MarkPressesRead(ecs::Registry& registry)
{
    // Call once the frame's steps have read the presses; otherwise one press would dash again.
    registry.view<InputIntentComponent>().each([](InputIntentComponent& intent) { intent.dash.pressed = false; });
}
