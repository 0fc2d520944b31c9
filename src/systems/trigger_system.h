// trigger_system.h: finds which sensors each SensorContactsComponent's collider touches and reports the changes as
// Enter and Exit events. Game code reads SensorContactsComponent::events after it ran; what a door does is the
// game's business (app/), not this system's.
#pragma once

#include "ecs/registry.h"

// Refills every SensorContactsComponent's `events` with this frame's changes: Exit for sensors no longer touched
// (or gone), then Enter for sensors newly touched, each stamped with `frame`. Run after the physics step.
void TriggerSystem(ecs::Registry& registry, int frame);
