// draw.cpp: clearing, textured quads and shapes on the SDL renderer, with the active 2D camera applied on the CPU.
// Upright quads, fills and level lines, and untextured triangles wait in draw_batch.h's batches; turned quads,
// slanted lines and ellipse outlines go to the renderer at once, after whatever waits.
#include "platform/core.h"
#include "platform/sdl_context.h"

#include <SDL.h>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

using namespace platform_detail;

namespace
{

constexpr int kCircleSegments = 36; // 10 degrees each
constexpr float kRadiansPerDegree = std::numbers::pi_v<float> / 180.0f;

float CameraZoom(const CameraState& camera)
{
    return camera.active ? camera.camera.zoom : 1.0f;
}

float CameraRotation(const CameraState& camera)
{
    return camera.active ? camera.camera.rotation : 0.0f;
}

bool IsWholeTurn(float degrees)
{
    return std::fmod(degrees, 360.0f) == 0.0f;
}

// Quarter turns counted clockwise, 0 to 3, when `degrees` is a whole number of them; -1 otherwise.
int QuarterTurns(float degrees)
{
    if (std::fmod(degrees, 90.0f) != 0.0f) return -1;
    const int turns = static_cast<int>(std::fmod(degrees / 90.0f, 4.0f));
    return turns < 0 ? turns + 4 : turns;
}

// Halves round up, on either side of 0, so a picture moved by whole pixels rounds to the same picture moved by them.
float RoundToPixel(float value)
{
    return std::floor(value + 0.5f);
}

// Whole-pixel edges: both edges of a span round on their own, so neighbouring tiles share an edge exactly.
SDL_FRect SnapToPixels(float left, float top, float width, float height)
{
    const float x0 = RoundToPixel(left);
    const float y0 = RoundToPixel(top);
    return {x0, y0, RoundToPixel(left + width) - x0, RoundToPixel(top + height) - y0};
}

bool IsOffScreen(const Context& context, const SDL_FRect& rect)
{
    return rect.w <= 0.0f || rect.h <= 0.0f || rect.x + rect.w <= 0.0f || rect.y + rect.h <= 0.0f ||
           rect.x >= static_cast<float>(context.targetWidth) || rect.y >= static_cast<float>(context.targetHeight);
}

// A circle of `radius` around `centre` that holds the whole shape; used to skip rotated shapes off screen.
bool IsCircleOffScreen(const Context& context, Vector2 centre, float radius)
{
    return centre.x + radius < 0.0f || centre.y + radius < 0.0f ||
           centre.x - radius > static_cast<float>(context.targetWidth) ||
           centre.y - radius > static_cast<float>(context.targetHeight);
}

// The pixels of a line with equal x or equal y, as a fill: SDL draws such a line as this very fill, from the lower
// end and one pixel longer, on every renderer the game makes (their line method is drawing with points and fills);
// the software renderer then cuts each of the fill's numbers to a whole one. Cut here, a GPU renderer covers the
// same pixels, where it would otherwise take those whose centres the fill covers.
SDL_FRect AxisLineRect(Vector2 start, Vector2 end)
{
    const float x0 = std::fmin(start.x, end.x);
    const float y0 = std::fmin(start.y, end.y);
    const SDL_FRect rect = start.x == end.x ? SDL_FRect{start.x, y0, 1.0f, std::fmax(start.y, end.y) - y0 + 1.0f}
                                            : SDL_FRect{x0, start.y, std::fmax(start.x, end.x) - x0 + 1.0f, 1.0f};
    return {std::trunc(rect.x), std::trunc(rect.y), std::trunc(rect.w), std::trunc(rect.h)};
}

// Whatever waits in a batch goes first; then this draw, which counts as one.
void BeginDirectDraw(Context& context)
{
    FlushPendingDraws(context);
    CountDrawCall(context);
}

SDL_Vertex MakeVertex(Vector2 point, Color color)
{
    return {{point.x, point.y}, {color.r, color.g, color.b, color.a}, {}};
}

void SetDrawColor(const Context& context, Color color)
{
    SDL_SetRenderDrawColor(context.renderer, color.r, color.g, color.b, color.a);
}

// Two triangles through four screen corners given in order around the quad.
void FillQuad(Context& context, const std::array<Vector2, 4>& corners, Color color)
{
    const std::array<SDL_Vertex, 4> vertices{MakeVertex(corners[0], color), MakeVertex(corners[1], color),
                                             MakeVertex(corners[2], color), MakeVertex(corners[3], color)};
    static constexpr std::array<int, 6> kIndices{0, 1, 2, 0, 2, 3};
    QueueShape(context, vertices.data(), 4, kIndices.data(), 6);
}

struct SourceRegion
{
    SDL_Rect rect{};
    SDL_RendererFlip flip = SDL_FLIP_NONE;
};

// A negative source width or height mirrors that axis in place: the region stays [x, x + |w|] x [y, y + |h|].
SourceRegion ToSourceRegion(Rectangle source)
{
    int flip = SDL_FLIP_NONE;
    if (source.width < 0.0f) flip |= SDL_FLIP_HORIZONTAL;
    if (source.height < 0.0f) flip |= SDL_FLIP_VERTICAL;
    const SDL_Rect rect{static_cast<int>(std::floor(source.x)), static_cast<int>(std::floor(source.y)),
                        static_cast<int>(std::lround(std::fabs(source.width))),
                        static_cast<int>(std::lround(std::fabs(source.height)))};
    return {rect, static_cast<SDL_RendererFlip>(flip)};
}

// What the draw copies from; opacity may be null (nothing known to be opaque).
struct QuadTexture
{
    unsigned int id = 0;
    SDL_Texture* texture = nullptr;
    const TextureOpacity* opacity = nullptr;
};

// An upright, unmirrored copy of wholly opaque texels with no tint overwrites the pixels blending would give, so it
// skips blending, the bulk of the software renderer's time.
bool CopiesWithoutBlending(const QuadTexture& quad, const SourceRegion& region, double angle, Color tint)
{
    if (quad.opacity == nullptr || angle != 0.0 || region.flip != SDL_FLIP_NONE) return false;
    if (tint.r != 255 || tint.g != 255 || tint.b != 255 || tint.a != 255) return false;
    return IsAreaOpaque(*quad.opacity, region.rect);
}

// An upright quad waits in the batch; a turned one is drawn at once.
void SubmitQuad(Context& context, const QuadTexture& quad, Rectangle source, const SDL_FRect& target, double angle,
                const SDL_FPoint* centre, Color tint)
{
    const SourceRegion region = ToSourceRegion(source);
    SDL_Texture* texture = quad.texture;
    const SDL_BlendMode blend =
        CopiesWithoutBlending(quad, region, angle, tint) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (angle == 0.0)
    {
        QueueQuad(context, quad.id, texture, blend, {region.rect, target, region.flip, tint});
        return;
    }
    BeginDirectDraw(context);
    SDL_SetTextureBlendMode(texture, blend);
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, tint.a);
    SDL_RenderCopyExF(context.renderer, texture, &region.rect, &target, angle, centre, region.flip);
}

// Where an upright world rectangle lands on screen with whole-pixel edges, each edge rounded on its own: a tile's
// right edge and its neighbour's left edge are the same number, so they never leave a seam. Empty when nothing of
// it reaches the screen; that is decided before rounding, since an edge rounds onto the screen only from less than
// half a pixel outside it.
std::optional<SDL_FRect> UprightScreenRect(const Context& context, Vector2 worldTopLeft, Vector2 worldBottomRight)
{
    const Vector2 topLeft = ToScreen(context.camera, worldTopLeft);
    const Vector2 bottomRight = ToScreen(context.camera, worldBottomRight);
    if (bottomRight.x < 0.5f || bottomRight.y < 0.5f) return std::nullopt;
    if (topLeft.x >= static_cast<float>(context.targetWidth) - 0.5f ||
        topLeft.y >= static_cast<float>(context.targetHeight) - 0.5f)
        return std::nullopt;
    const float x0 = RoundToPixel(topLeft.x);
    const float y0 = RoundToPixel(topLeft.y);
    const SDL_FRect target{x0, y0, RoundToPixel(bottomRight.x) - x0, RoundToPixel(bottomRight.y) - y0};
    if (target.w <= 0.0f || target.h <= 0.0f) return std::nullopt;
    return target;
}

// The hot path of tiles and sprites: no rotation anywhere.
void DrawUprightQuad(Context& context, const QuadTexture& texture, Rectangle source, Rectangle dest, Vector2 origin,
                     Color tint)
{
    const Vector2 topLeft{dest.x - origin.x, dest.y - origin.y};
    const Vector2 bottomRight{topLeft.x + std::fabs(dest.width), topLeft.y + std::fabs(dest.height)};
    const std::optional<SDL_FRect> target = UprightScreenRect(context, topLeft, bottomRight);
    if (target) SubmitQuad(context, texture, source, *target, 0.0, nullptr, tint);
}

// A quad turned by whole quarter turns covers an upright box again: that box gets whole-pixel edges as upright
// quads do, so turned tiles meet their neighbours without seams. SDL turns the quad around one of its corners, which
// lands on a whole pixel whatever the box's sides; around its centre it would land on a half pixel when they differ
// by an odd number, and SDL would cut that to a seam.
void DrawQuarterTurnedQuad(Context& context, const QuadTexture& texture, Rectangle source, Vector2 pivot,
                           SDL_FPoint centre, float width, float height, int turns, Color tint)
{
    const Vector2 fromPivot{0.5f * width - centre.x, 0.5f * height - centre.y}; // the quad's centre, unturned
    const Vector2 turned[] = {fromPivot, {-fromPivot.y, fromPivot.x}, {-fromPivot.x, -fromPivot.y},
                              {fromPivot.y, -fromPivot.x}};
    const bool sideways = turns % 2 == 1;
    const float boxWidth = sideways ? height : width;
    const float boxHeight = sideways ? width : height;
    const Vector2 boxCentre = pivot + turned[turns];
    const SDL_FRect box =
        SnapToPixels(boxCentre.x - 0.5f * boxWidth, boxCentre.y - 0.5f * boxHeight, boxWidth, boxHeight);
    if (IsOffScreen(context, box)) return;
    // The unturned quad and the corner it turns around, such that the turn lands it on the box.
    const SDL_FRect targets[] = {{},
                                 {box.x, box.y - box.w, box.h, box.w},
                                 {box.x - box.w, box.y - box.h, box.w, box.h},
                                 {box.x - box.h, box.y, box.h, box.w}};
    const SDL_FPoint corners[] = {{}, {0.0f, box.w}, {box.w, box.h}, {box.h, 0.0f}};
    SubmitQuad(context, texture, source, targets[turns], 90.0 * turns, &corners[turns], tint);
}

// Rotated by the quad, the camera or both: SDL turns the quad around the pivot, which lands where the camera puts
// dest's corner. Turns that add up to whole turns still get whole-pixel edges.
void DrawTurnedQuad(Context& context, const QuadTexture& texture, Rectangle source, Rectangle dest, Vector2 origin,
                    float rotation, Color tint)
{
    const float zoom = CameraZoom(context.camera);
    const float angle = rotation + CameraRotation(context.camera);
    const Vector2 pivot = ToScreen(context.camera, {dest.x, dest.y});
    const float width = std::fabs(dest.width) * zoom;
    const float height = std::fabs(dest.height) * zoom;
    const SDL_FPoint centre{origin.x * zoom, origin.y * zoom};
    if (IsWholeTurn(angle))
    {
        const SDL_FRect target = SnapToPixels(pivot.x - centre.x, pivot.y - centre.y, width, height);
        if (!IsOffScreen(context, target)) SubmitQuad(context, texture, source, target, 0.0, nullptr, tint);
        return;
    }
    if (const int turns = QuarterTurns(angle); turns > 0)
    {
        DrawQuarterTurnedQuad(context, texture, source, pivot, centre, width, height, turns, tint);
        return;
    }
    const float reachX = std::fmax(std::fabs(centre.x), std::fabs(width - centre.x));
    const float reachY = std::fmax(std::fabs(centre.y), std::fabs(height - centre.y));
    if (width <= 0.0f || height <= 0.0f || IsCircleOffScreen(context, pivot, std::hypot(reachX, reachY))) return;
    const SDL_FRect target{pivot.x - centre.x, pivot.y - centre.y, width, height};
    SubmitQuad(context, texture, source, target, angle, &centre, tint);
}

} // namespace

void ClearBackground(Color color)
{
    Context& context = GetContext();
    if (context.renderer == nullptr) return;
    FlushPendingDraws(context);
    SetDrawColor(context, color);
    SDL_RenderClear(context.renderer);
}

void DrawTexturePro(Texture2D texture, Rectangle source, Rectangle dest, Vector2 origin, float rotation, Color tint)
{
    Context& context = GetContext();
    const QuadTexture quad{texture.id, FindTexture(texture.id), FindTextureOpacity(texture.id)};
    if (quad.texture == nullptr) return;
    if (rotation == 0.0f && CameraRotation(context.camera) == 0.0f)
    {
        DrawUprightQuad(context, quad, source, dest, origin, tint);
        return;
    }
    DrawTurnedQuad(context, quad, source, dest, origin, rotation, tint);
}

void DrawTexture(Texture2D texture, int posX, int posY, Color tint)
{
    const auto width = static_cast<float>(texture.width);
    const auto height = static_cast<float>(texture.height);
    DrawTexturePro(texture, {0.0f, 0.0f, width, height},
                   {static_cast<float>(posX), static_cast<float>(posY), width, height}, {}, 0.0f, tint);
}

void DrawTextureUnscaled(Texture2D texture, Vector2 position, Color tint)
{
    Context& context = GetContext();
    const QuadTexture quad{texture.id, FindTexture(texture.id), FindTextureOpacity(texture.id)};
    if (quad.texture == nullptr || texture.width <= 0 || texture.height <= 0) return;
    const Vector2 corner = ToScreen(context.camera, position);
    const SDL_FRect target{RoundToPixel(corner.x), RoundToPixel(corner.y), float(texture.width), float(texture.height)};
    if (IsOffScreen(context, target)) return;
    const Rectangle source{0.0f, 0.0f, float(texture.width), float(texture.height)};
    SubmitQuad(context, quad, source, target, 0.0, nullptr, tint);
}

void DrawRectangleRec(Rectangle rec, Color color)
{
    Context& context = GetContext();
    if (context.renderer == nullptr) return;
    if ((rec.width < 0.0f) != (rec.height < 0.0f)) return; // one negative side faces away and is culled
    const Rectangle area{std::fmin(rec.x, rec.x + rec.width), std::fmin(rec.y, rec.y + rec.height),
                         std::fabs(rec.width), std::fabs(rec.height)};
    const CameraState& camera = context.camera;
    if (CameraRotation(camera) == 0.0f)
    {
        const std::optional<SDL_FRect> target =
            UprightScreenRect(context, {area.x, area.y}, {area.x + area.width, area.y + area.height});
        if (target) QueueFill(context, *target, color);
        return;
    }
    const std::array<Vector2, 4> corners{ToScreen(camera, {area.x, area.y}),
                                         ToScreen(camera, {area.x + area.width, area.y}),
                                         ToScreen(camera, {area.x + area.width, area.y + area.height}),
                                         ToScreen(camera, {area.x, area.y + area.height})};
    FillQuad(context, corners, color);
}

void DrawRectangle(int posX, int posY, int width, int height, Color color)
{
    DrawRectangleRec(
        {static_cast<float>(posX), static_cast<float>(posY), static_cast<float>(width), static_cast<float>(height)},
        color);
}

// The border lies inside the rectangle; a border thicker than the rectangle shrinks to half its smaller side.
void DrawRectangleLinesEx(Rectangle rec, float lineThick, Color color)
{
    float thick = lineThick;
    if (thick > rec.width || thick > rec.height) thick = rec.width >= rec.height ? rec.height / 2.0f : rec.width / 2.0f;
    DrawRectangleRec({rec.x, rec.y, rec.width, thick}, color);
    DrawRectangleRec({rec.x, rec.y + rec.height - thick, rec.width, thick}, color);
    DrawRectangleRec({rec.x, rec.y + thick, thick, rec.height - 2.0f * thick}, color);
    DrawRectangleRec({rec.x + rec.width - thick, rec.y + thick, thick, rec.height - 2.0f * thick}, color);
}

// Thin lines stay one screen pixel wide at any zoom; only their end points follow the camera. A level or upright line
// is a one-pixel fill over the very pixels the renderer would draw for it, so it joins the fills around it.
void DrawLineV(Vector2 startPos, Vector2 endPos, Color color)
{
    Context& context = GetContext();
    if (context.renderer == nullptr) return;
    const Vector2 start = ToScreen(context.camera, startPos);
    const Vector2 end = ToScreen(context.camera, endPos);
    if (start.x == end.x || start.y == end.y)
    {
        QueueFill(context, AxisLineRect(start, end), color);
        return;
    }
    BeginDirectDraw(context);
    SetDrawColor(context, color);
    SDL_RenderDrawLineF(context.renderer, start.x, start.y, end.x, end.y);
}

// A quad `thick` wide centred on the segment, with flat ends at the end points.
void DrawLineEx(Vector2 startPos, Vector2 endPos, float thick, Color color)
{
    Context& context = GetContext();
    if (context.renderer == nullptr) return;
    const Vector2 along = endPos - startPos;
    const float length = std::hypot(along.x, along.y);
    if (length <= 0.0f || thick <= 0.0f) return;
    const Vector2 side = Vector2{-along.y, along.x} * (thick / 2.0f / length);
    const CameraState& camera = context.camera;
    const std::array<Vector2, 4> corners{ToScreen(camera, startPos + side), ToScreen(camera, endPos + side),
                                         ToScreen(camera, endPos - side), ToScreen(camera, startPos - side)};
    FillQuad(context, corners, color);
}

void DrawCircleV(Vector2 center, float radius, Color color)
{
    Context& context = GetContext();
    if (context.renderer == nullptr) return;
    const float worldRadius = radius > 0.0f ? radius : 0.1f;
    const Vector2 screenCentre = ToScreen(context.camera, center);
    const float screenRadius = worldRadius * std::fabs(CameraZoom(context.camera));
    if (IsCircleOffScreen(context, screenCentre, screenRadius)) return;

    std::array<SDL_Vertex, kCircleSegments + 1> vertices{};
    vertices[0] = MakeVertex(screenCentre, color);
    for (int i = 0; i < kCircleSegments; ++i)
    {
        const float angle = static_cast<float>(i) * 10.0f * kRadiansPerDegree;
        const Vector2 rim{screenCentre.x + screenRadius * std::cos(angle),
                          screenCentre.y + screenRadius * std::sin(angle)};
        vertices[static_cast<std::size_t>(i + 1)] = MakeVertex(rim, color);
    }
    std::array<int, kCircleSegments * 3> indices{};
    for (int i = 0; i < kCircleSegments; ++i)
    {
        indices[static_cast<std::size_t>(i * 3)] = 0;
        indices[static_cast<std::size_t>(i * 3 + 1)] = i + 1;
        indices[static_cast<std::size_t>(i * 3 + 2)] = (i + 1) % kCircleSegments + 1;
    }
    QueueShape(context, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
               static_cast<int>(indices.size()));
}

void DrawEllipseLines(int centerX, int centerY, float radiusH, float radiusV, Color color)
{
    Context& context = GetContext();
    if (context.renderer == nullptr) return;
    std::array<SDL_FPoint, kCircleSegments + 1> points{};
    for (int i = 0; i <= kCircleSegments; ++i)
    {
        const float angle = static_cast<float>(i) * 10.0f * kRadiansPerDegree;
        const Vector2 world{static_cast<float>(centerX) + radiusH * std::cos(angle),
                            static_cast<float>(centerY) + radiusV * std::sin(angle)};
        const Vector2 screen = ToScreen(context.camera, world);
        points[static_cast<std::size_t>(i)] = {screen.x, screen.y};
    }
    BeginDirectDraw(context);
    SetDrawColor(context, color);
    SDL_RenderDrawLinesF(context.renderer, points.data(), static_cast<int>(points.size()));
}
