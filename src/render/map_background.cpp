// map_background.cpp: picks the map whose background colour the frame is cleared to.
#include "render/map_background.h"

#include "ecs/components.h"
#include "tiled/map_runtime.h"

namespace
{

constexpr Color kNoMapBackground{255, 255, 255, 255};

// The window shows no transparency: a translucent colour shows over the white a map without one gets.
Color OverWhite(Color c)
{
    const auto mix = [&](unsigned char channel) {
        return static_cast<unsigned char>((channel * c.a + 255 * (255 - c.a) + 127) / 255);
    };
    return {mix(c.r), mix(c.g), mix(c.b), 255};
}

} // namespace

Color WorldBackgroundColor(ecs::Registry& registry)
{
    Color background = kNoMapBackground;
    bool found = false;
    registry.view<const TilemapComponent>().each([&](const TilemapComponent& tilemap) {
        if (found || !tilemap.visible || !tilemap.map) return;
        const Color set = tilemap.map->Meta().backgroundColor;
        if (set.a == 0) return;
        background = OverWhite(set);
        found = true;
    });
    return background;
}
