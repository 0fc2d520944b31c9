// trigger_system.h: finds which sensors each SensorContactsComponent's collider touches and reports the changes as
// Enter and Exit events. Game code reads SensorContactsComponent::events after it ran; what a door does is the
// game's business (app/), not this system's.
#pragma once

#include "ecs/registry.h"

// Appends to every SensorContactsComponent's `events` the changes since it last ran: Exit for sensors no longer
// touched (or gone), then Enter for sensors newly touched, each stamped with `frame`. Run after each physics step.
void TriggerSystem(ecs::Registry& registry, int frame);

// Empties every SensorContactsComponent's `events`: once a frame, before its steps.
void ClearTriggerEvents(ecs::Registry& registry);
