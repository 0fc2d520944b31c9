// map_background.h: the colour the world is cleared to before anything is drawn.
#pragma once

#include "ecs/registry.h"
#include "platform/types.h"

// The background colour of the first shown map that sets one (a translucent one laid over white), else white.
Color WorldBackgroundColor(ecs::Registry& registry);
