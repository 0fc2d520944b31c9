// renderer_system.cpp: the frame's world drawing. Sprites and map objects are queued, sorted by
// (layer, bottom edge, insertion) and drawn; tile layers are drawn at once by TilemapRenderSystem.
#include "render/renderer_system.h"

#include "ecs/components.h"
#include "ecs/spatial_utils.h"
#include "platform/core.h"
#include "render/line_of_sight.h"
#include "render/map_background.h"
#include "render/render_queue.h"
#include "render/tilemap_render_system.h"
#include "render/view_bounds.h"
#include "resources/resource_manager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

constexpr float kRadiansToDegrees = 57.2957763671875f; // 180 / pi as a float
constexpr Color kColliderOutlineColor = RED;
constexpr Color kColliderCentreColor = BLUE;
constexpr float kColliderCentreRadius = 3.0f; // pixels

Vector2 RotateVector(Vector2 v, float radians)
{
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    return {v.x * cosine - v.y * sine, v.x * sine + v.y * cosine};
}

Camera2D BuildDefaultCamera()
{
    return Camera2D{{0.0f, 0.0f}, {0.0f, 0.0f}, 0.0f, 1.0f};
}

// Lower layers draw first; within a layer the item whose bottom edge is lower on screen draws later, on top.
bool DrawsBefore(const RenderQueueItem& a, const RenderQueueItem& b)
{
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.sortY != b.sortY) return a.sortY < b.sortY;
    return a.sequence < b.sequence; // equal keys keep insertion order, so overlapping sprites never flicker
}

// Appends one item per visible, textured sprite whose rectangle overlaps the camera bounds.
void CollectSpriteRenderItems(ecs::Registry& registry, Rectangle cameraBounds, RenderQueue& queue)
{
    const auto& resources = ResourceManager::Instance();
    registry.view<const TransformComponent, const BoundsComponent, const SpriteComponent>().each(
        [&](const TransformComponent& transform, const BoundsComponent& bounds, const SpriteComponent& sprite) {
            if (!sprite.visible) return;
            const Texture* texture = resources.GetTexture(sprite.textureId);
            if (texture == nullptr) return;

            const Rectangle placed = SpatialUtils::ComputeSpriteDestination(transform, bounds, sprite, kPixelsPerUnit);
            const Rectangle destination{placed.x, placed.y, std::abs(placed.width), std::abs(placed.height)};
            const Rectangle culling{destination.x - 0.5f * destination.width, destination.y - 0.5f * destination.height,
                                    destination.width, destination.height};
            if (!Intersects(culling, cameraBounds)) return;

            Rectangle source = SpatialUtils::ResolveSpriteSource(sprite, *texture);
            if (sprite.flipX) source.width = -source.width; // the platform mirrors on a negative source width
            const Vector2 origin = SpatialUtils::ComputeSpriteOriginPixels(placed);
            const float degrees = kRadiansToDegrees * transform.rotation;
            const Color tint = sprite.tint;
            queue.emplace_back(
                sprite.layer, culling.y + culling.height, queue.size(),
                [=] { DrawTexturePro(*texture, source, destination, origin, degrees, tint); }, culling);
        });
}

// Items wholly in the player's shadow are not drawn (only with line of sight).
void FlushRenderQueue(RenderQueue& queue, const Visibility& visibility)
{
    std::stable_sort(queue.begin(), queue.end(), DrawsBefore);
    for (const RenderQueueItem& item : queue)
    {
        const bool sized = item.area.width > 0.0f || item.area.height > 0.0f;
        if (item.draw && !(sized && IsHidden(visibility, item.area))) item.draw();
    }
    queue.clear();
}

// One collider's outline and centre dot, in world pixels.
struct ColliderMark
{
    Vector2 corners[8];
    int count = 0;
    Vector2 centre;
};

// Culled like sprites: the box around the turned box, widened by the centre dot, must overlap the view. A collider
// with an outline of its own is marked by that outline.
void MarkCollider(const TransformComponent& transform, const BoundsComponent& bounds,
                  const BoxColliderComponent& collider, const ColliderPolygonComponent* outline, Rectangle cameraBounds,
                  std::vector<ColliderMark>& marks)
{
    const Rectangle box = SpatialUtils::ComputeColliderWorldBox(transform, bounds, collider);
    const Rectangle reach{box.x * kPixelsPerUnit - kColliderCentreRadius, box.y * kPixelsPerUnit - kColliderCentreRadius,
                          box.width * kPixelsPerUnit + 2.0f * kColliderCentreRadius,
                          box.height * kPixelsPerUnit + 2.0f * kColliderCentreRadius};
    if (!Intersects(reach, cameraBounds)) return;

    const Vector2 centre = transform.position + RotateVector(collider.offset, transform.rotation);
    const Vector2 half = SpatialUtils::ComputeColliderWorldSize(bounds, collider) * 0.5f;
    const bool outlined = outline != nullptr && outline->count >= 2; // two corners: an edge, drawn there and back
    const Vector2 boxCorners[] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
    const Vector2* local = outlined ? outline->vertices.data() : boxCorners;
    ColliderMark& mark = marks.emplace_back();
    mark.count = outlined ? int(std::min<std::size_t>(outline->count, outline->vertices.size())) : 4;
    for (int i = 0; i < mark.count; ++i)
        mark.corners[i] =
            SpatialUtils::WorldToPixels(centre + RotateVector(local[i], transform.rotation), kPixelsPerUnit);
    mark.centre = SpatialUtils::WorldToPixels(centre, kPixelsPerUnit);
}

// Every outline first, then every dot: the renderer takes each kind in one go.
void DrawColliderMarks(const std::vector<ColliderMark>& marks)
{
    for (const ColliderMark& mark : marks)
        for (int i = 0; i < mark.count; ++i)
            DrawLineV(mark.corners[i], mark.corners[(i + 1) % mark.count], kColliderOutlineColor);
    for (const ColliderMark& mark : marks) DrawCircleV(mark.centre, kColliderCentreRadius, kColliderCentreColor);
}

// A map's colliders have no sprite; its grid hands out those near the view, so off-screen ones cost nothing.
void MarkMapColliders(ecs::Registry& registry, Rectangle cameraBounds, std::vector<ColliderMark>& marks)
{
    const Rectangle view{cameraBounds.x / kPixelsPerUnit, cameraBounds.y / kPixelsPerUnit,
                         cameraBounds.width / kPixelsPerUnit, cameraBounds.height / kPixelsPerUnit};
    std::vector<ecs::Entity> nearby;
    registry.view<const TilemapComponent>().each([&](const TilemapComponent& tilemap) {
        nearby.clear();
        FindCollidersNear(tilemap.colliderGrid, view, nearby);
        for (const ecs::Entity entity : nearby)
        {
            if (!registry.valid(entity)) continue;
            const auto* transform = registry.try_get<TransformComponent>(entity);
            const auto* bounds = registry.try_get<BoundsComponent>(entity);
            const auto* collider = registry.try_get<BoxColliderComponent>(entity);
            if (transform && bounds && collider)
                MarkCollider(*transform, *bounds, *collider, registry.try_get<ColliderPolygonComponent>(entity),
                             cameraBounds, marks);
        }
    });
}

// Entities with a sprite (shown or hidden) are outlined, and the colliders of tile maps.
void RenderColliderDebug(ecs::Registry& registry, Rectangle cameraBounds)
{
    std::vector<ColliderMark> marks;
    registry.view<const TransformComponent, const BoundsComponent, const SpriteComponent, const BoxColliderComponent>()
        .each([&](const TransformComponent& transform, const BoundsComponent& bounds, const SpriteComponent&,
                  const BoxColliderComponent& collider) {
            MarkCollider(transform, bounds, collider, nullptr, cameraBounds, marks);
        });
    MarkMapColliders(registry, cameraBounds, marks);
    DrawColliderMarks(marks);
}

} // namespace

namespace renderer_system_detail
{

void RenderWorld(ecs::Registry& registry, const Camera2D& camera, bool debugColliders, std::uint32_t clockMs,
                 tilemap_render_system_detail::ParallaxMode parallax, tilemap_render_system_detail::TileDrawing tiles)
{
    using tilemap_render_system_detail::RenderTilemaps;
    ClearBackground(WorldBackgroundColor(registry));
    RenderQueue queue;
    const Rectangle cameraBounds = ComputeCameraWorldBounds(camera);
    const Visibility visibility = ComputePlayerVisibility(registry, cameraBounds);
    BeginMode2D(camera);

    RenderTilemaps(registry, camera, TilemapRenderPass::Background, queue, tiles, clockMs, parallax);
    CollectSpriteRenderItems(registry, cameraBounds, queue);
    FlushRenderQueue(queue, visibility);

    // Sprites never take part in this second flush: foreground layers and objects cover them all.
    RenderTilemaps(registry, camera, TilemapRenderPass::Foreground, queue, tiles, clockMs, parallax);
    FlushRenderQueue(queue, visibility);
    DrawShadow(visibility, camera.zoom);

    if (debugColliders) RenderColliderDebug(registry, cameraBounds);
    EndMode2D();
}

} // namespace renderer_system_detail

void RendererSystem(ecs::Registry& registry, const Camera2D& camera, bool debugColliders)
{
    renderer_system_detail::RenderWorld(registry, camera, debugColliders,
                                        tilemap_render_system_detail::AnimationClockMs());
}

void RendererSystem(ecs::Registry& registry, bool debugColliders)
{
    RendererSystem(registry, BuildDefaultCamera(), debugColliders);
}
