// one_way_contacts.h: the rule that lets a body through a one-way collider (OneWayComponent) from one side only. The
// physics step asks it for every touching contact of such a collider; a false answer disables that contact for the
// step, so the body moves on as if the collider were not there.
#pragma once

#include "platform/types.h"

class b2Fixture;

// Whether the one-way fixture holds `other` back: only while `other` lies wholly beyond the one-way fixture's far
// side along `normal` (within a few slops, the gap the solver keeps between touching shapes).
bool OneWayHolds(const b2Fixture& oneWay, Vector2 normal, const b2Fixture& other);
