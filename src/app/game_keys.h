// game_keys.h: every key the game reads: the player's bindings, the developer view's keys and the quit key. A
// browser page hands the game these keys and leaves every other key to the browser.
#pragma once

#include "ecs/components.h"

#include <vector>

// The keys a player with these bindings can use, each once; unbound actions (KEY_NULL) add none.
std::vector<KeyboardKey> GameKeys(const InputBindingsComponent& bindings);
