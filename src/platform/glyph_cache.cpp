// glyph_cache.cpp: sized faces and their atlas pages. Glyphs are packed on shelves (rows as tall as their tallest
// glyph) into pages of a side that grows with the size; a size that runs out of its page budget starts over.
#include "platform/glyph_cache.h"

#include "platform/core.h"
#include "platform/font_faces.h"
#include "platform/glyph_raster.h"
#include "platform/sdl_context.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace
{

using namespace platform_detail;

constexpr int kDirectCodepoints = 0x600;            // Latin, Greek and Cyrillic by index; the rest by hash
constexpr std::size_t kMaxSizedFaces = 24;          // sizes (of any face and slant) kept at once
constexpr std::size_t kMaxAtlasBytes = 64u << 20;   // every page of every size together
constexpr int kMinPageSide = 256;
constexpr int kMaxPageSide = 2048;
constexpr int kGlyphsAcrossPage = 12;               // a page is about this many ems wide
constexpr int kGap = 1;                             // empty pixels around glyphs: filtering never reaches a neighbour
constexpr int kMissingGlyph = -1;

struct Page
{
    Texture2D texture{};
    int x = kGap;
    int y = kGap;
    int shelf = 0; // height of the current row
};

std::size_t PageBytes(int side)
{
    return static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4u;
}

} // namespace

namespace platform_detail
{

struct SizedFace
{
    int face = 0;
    int em = 0;
    bool italic = false;
    TtfFontPtr font;
    FaceMetrics metrics;
    int pageSide = kMinPageSide;
    std::vector<Page> pages;
    std::vector<CachedGlyph> direct;
    std::vector<bool> directReady;
    std::unordered_map<int, CachedGlyph> others;
    std::uint64_t lastUse = 0;
};

} // namespace platform_detail

namespace
{

struct Cache
{
    std::vector<std::unique_ptr<SizedFace>> faces;
    std::uint64_t clock = 0;
    std::size_t bytes = 0;
};

Cache& GetCache()
{
    static Cache cache;
    return cache;
}

void DropPages(SizedFace& face)
{
    Cache& cache = GetCache();
    for (const Page& page : face.pages)
    {
        UnloadTexture(page.texture);
        cache.bytes -= PageBytes(face.pageSide);
    }
    face.pages.clear();
    face.direct.assign(kDirectCodepoints, CachedGlyph{});
    face.directReady.assign(kDirectCodepoints, false);
    face.others.clear();
}

// Drops the least recently used size other than `keep`; false when there is none.
bool DropLeastRecentlyUsed(const SizedFace* keep)
{
    auto& faces = GetCache().faces;
    auto oldest = faces.end();
    for (auto it = faces.begin(); it != faces.end(); ++it)
        if (it->get() != keep && (oldest == faces.end() || (*it)->lastUse < (*oldest)->lastUse)) oldest = it;
    if (oldest == faces.end()) return false;
    DropPages(**oldest);
    faces.erase(oldest);
    return true;
}

Texture2D CreatePage(int side)
{
    const Context& context = GetContext();
    SDL_Texture* texture =
        SDL_CreateTexture(context.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, side, side);
    if (texture == nullptr) return {};
    const std::vector<std::uint32_t> clear(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0u);
    SDL_UpdateTexture(texture, nullptr, clear.data(), side * 4);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // Exact at 1:1 on whole pixels; under a zoomed camera it averages instead of dropping strokes.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    const unsigned int id = AddTexture(texture);
    if (id == 0) return {};
    return {id, side, side, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
}

// A new page for `face` within the memory budget: other sizes go first, then this size starts over.
Page* AddPage(SizedFace& face)
{
    Cache& cache = GetCache();
    const std::size_t bytes = PageBytes(face.pageSide);
    while (cache.bytes + bytes > kMaxAtlasBytes && DropLeastRecentlyUsed(&face)) {}
    if (cache.bytes + bytes > kMaxAtlasBytes) DropPages(face);
    const Texture2D texture = CreatePage(face.pageSide);
    if (texture.id == 0) return nullptr;
    cache.bytes += bytes;
    face.pages.push_back({texture});
    return &face.pages.back();
}

// Where a w x h glyph goes: the current shelf, a new shelf, or a new page.
Page* FindSpace(SizedFace& face, int w, int h)
{
    if (w + 2 * kGap > face.pageSide || h + 2 * kGap > face.pageSide) return nullptr;
    Page* page = face.pages.empty() ? nullptr : &face.pages.back();
    if (page != nullptr && page->x + w + kGap > face.pageSide)
    {
        page->x = kGap;
        page->y += page->shelf + kGap;
        page->shelf = 0;
    }
    if (page == nullptr || page->y + h + kGap > face.pageSide) page = AddPage(face);
    return page;
}

CachedGlyph Store(SizedFace& face, const SDL_Surface* pixels, Vector2 offset, float advance)
{
    CachedGlyph glyph{{}, {}, offset, advance};
    if (pixels == nullptr) return glyph;
    Page* page = FindSpace(face, pixels->w, pixels->h);
    if (page == nullptr) return glyph;
    const SDL_Rect target{page->x, page->y, pixels->w, pixels->h};
    SDL_UpdateTexture(FindTexture(page->texture.id), &target, pixels->pixels, pixels->pitch);
    glyph.page = page->texture;
    glyph.source = {static_cast<float>(target.x), static_cast<float>(target.y), static_cast<float>(target.w),
                    static_cast<float>(target.h)};
    page->x += pixels->w + kGap;
    page->shelf = std::max(page->shelf, pixels->h);
    return glyph;
}

// The stand-in for a glyph the face lacks: a hollow box as tall as a capital, on the baseline.
CachedGlyph StoreMissingBox(SizedFace& face)
{
    const int width = std::max(3, static_cast<int>(std::lround(face.em * 0.5f)));
    const int height = std::max(4, static_cast<int>(std::lround(face.em * 0.73f)));
    const int stroke = std::max(1, static_cast<int>(std::lround(face.em / 16.0f)));
    const int margin = std::max(1, static_cast<int>(std::lround(face.em * 0.08f)));
    const SurfacePtr box(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    if (box == nullptr) return {};
    const Uint32 ink = SDL_MapRGBA(box->format, 255, 255, 255, 255);
    SDL_FillRect(box.get(), nullptr, ink);
    const SDL_Rect hollow{stroke, stroke, width - 2 * stroke, height - 2 * stroke};
    SDL_FillRect(box.get(), &hollow, SDL_MapRGBA(box->format, 255, 255, 255, 0));
    const Vector2 offset{static_cast<float>(margin), face.metrics.ascent - static_cast<float>(height)};
    return Store(face, box.get(), offset, static_cast<float>(width + 2 * margin));
}

CachedGlyph Rasterise(SizedFace& face, int codepoint)
{
    if (codepoint == kMissingGlyph) return StoreMissingBox(face);
    const RasterGlyph raster = RasteriseGlyph(face.font.get(), codepoint);
    if (!raster.provided) return GetGlyph(face, kMissingGlyph);
    const Vector2 offset{static_cast<float>(raster.info.offsetX), static_cast<float>(raster.info.offsetY)};
    return Store(face, raster.pixels.get(), offset, static_cast<float>(raster.info.advanceX));
}

std::unique_ptr<SizedFace> OpenSizedFace(int face, int emPixels, bool italic)
{
    TtfFontPtr font = OpenFace(face, emPixels);
    if (font == nullptr) return nullptr;
    if (italic) TTF_SetFontStyle(font.get(), TTF_STYLE_ITALIC);
    auto sized = std::make_unique<SizedFace>();
    sized->face = face;
    sized->em = emPixels;
    sized->italic = italic;
    sized->metrics = {static_cast<float>(TTF_FontAscent(font.get())), static_cast<float>(-TTF_FontDescent(font.get())),
                      static_cast<float>(TTF_FontLineSkip(font.get()))};
    sized->font = std::move(font);
    int side = kMinPageSide;
    while (side < kMaxPageSide && side < emPixels * kGlyphsAcrossPage) side *= 2;
    sized->pageSide = side;
    sized->direct.assign(kDirectCodepoints, CachedGlyph{});
    sized->directReady.assign(kDirectCodepoints, false);
    return sized;
}

} // namespace

namespace platform_detail
{

SizedFace* UseSizedFace(int face, int emPixels, bool italic)
{
    Cache& cache = GetCache();
    ++cache.clock;
    for (const auto& sized : cache.faces)
    {
        if (sized->face != face || sized->em != emPixels || sized->italic != italic) continue;
        sized->lastUse = cache.clock;
        return sized.get();
    }
    std::unique_ptr<SizedFace> opened = OpenSizedFace(face, emPixels, italic);
    if (opened == nullptr) return nullptr;
    opened->lastUse = cache.clock;
    if (cache.faces.size() >= kMaxSizedFaces) DropLeastRecentlyUsed(nullptr);
    cache.faces.push_back(std::move(opened));
    return cache.faces.back().get();
}

CachedGlyph GetGlyph(SizedFace& face, int codepoint)
{
    if (codepoint >= 0 && codepoint < kDirectCodepoints)
    {
        const auto index = static_cast<std::size_t>(codepoint);
        if (!face.directReady[index])
        {
            const CachedGlyph glyph = Rasterise(face, codepoint);
            face.direct[index] = glyph; // after Rasterise: a page budget that ran out has reset the tables
            face.directReady[index] = true;
        }
        return face.direct[index];
    }
    if (const auto found = face.others.find(codepoint); found != face.others.end()) return found->second;
    const CachedGlyph glyph = Rasterise(face, codepoint);
    face.others[codepoint] = glyph;
    return glyph;
}

FaceMetrics GetFaceMetrics(const SizedFace& face)
{
    return face.metrics;
}

float GetKerning(SizedFace& face, int previous, int codepoint)
{
    if (previous <= 0 || codepoint <= 0) return 0.0f;
    return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(face.font.get(), static_cast<Uint32>(previous),
                                                              static_cast<Uint32>(codepoint)));
}

void ClearGlyphCache()
{
    Cache& cache = GetCache();
    for (const auto& sized : cache.faces) DropPages(*sized);
    cache.faces.clear();
    cache.bytes = 0;
}

int CountGlyphPages()
{
    int pages = 0;
    for (const auto& sized : GetCache().faces) pages += static_cast<int>(sized->pages.size());
    return pages;
}

} // namespace platform_detail
