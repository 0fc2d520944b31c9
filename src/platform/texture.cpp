// texture.cpp: textures on the renderer and the table that maps a Texture's id to its SDL texture and what is known
// of its opacity. Every texture is destroyed by CloseWindow; ids are reused after UnloadTexture, never across windows.
#include "platform/core.h"
#include "platform/sdl_context.h"

#include <SDL.h>
#include <cstdio>
#include <utility>

namespace platform_detail
{

namespace
{

// A render target's pixels, read back, as an image; empty when they cannot be read.
Image ReadRenderTarget(Context& context, SDL_Texture* texture)
{
    int width = 0;
    int height = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &width, &height) != 0) return {};
    Image image = GenImageColor(width, height, BLANK);
    if (image.data == nullptr) return image;
    // Batched draws are flushed first so the read-back sees them. The current target is saved and
    // then restored whether the read worked or not, so drawing carries on where it was. Rows
    // arrive as RGBA32, width*4 bytes apart, matching the image GenImageColor made.
    FlushPendingDraws(context);
    SDL_Texture* drawingTo = SDL_GetRenderTarget(context.renderer);
    const bool read =
        SDL_SetRenderTarget(context.renderer, texture) == 0 &&
        SDL_RenderReadPixels(context.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.data, width * 4) == 0;
    SDL_SetRenderTarget(context.renderer, drawingTo);
    if (read) return image;
    UnloadImage(image);
    return {};
}

} // namespace

unsigned int AddTexture(SDL_Texture* texture)
{
    Context& context = GetContext();
    if (!context.freeTextureIds.empty())
    {
        const unsigned int id = context.freeTextureIds.back();
        context.freeTextureIds.pop_back();
        context.textures[id - 1 - context.textureIdBase] = {texture, {}, false, false};
        return id;
    }
    context.textures.push_back({texture, {}, false, false});
    return context.textureIdBase + static_cast<unsigned int>(context.textures.size());
}

TextureSlot* FindTextureSlot(unsigned int id)
{
    Context& context = GetContext();
    // Ids at or below the base belong to textures of an earlier window, and ids past the table
    // were never handed out; both give nullptr. So does the null texture of an unloaded slot. Id 0
    // is always refused.
    if (id <= context.textureIdBase || id - context.textureIdBase > context.textures.size()) return nullptr;
    TextureSlot& slot = context.textures[id - 1 - context.textureIdBase];
    return slot.texture != nullptr ? &slot : nullptr;
}

void SetTextureOpacity(unsigned int id, TextureOpacity opacity)
{
    TextureSlot* slot = FindTextureSlot(id);
    // Unknown or unloaded ids are ignored.
    if (slot != nullptr) slot->opacity = std::move(opacity);
}

const TextureOpacity* FindTextureOpacity(unsigned int id)
{
    TextureSlot* slot = FindTextureSlot(id);
    if (slot == nullptr) return nullptr;
    Context& context = GetContext();
    // A stale slot's opacity is measured on demand from its read-back pixels and then kept, so
    // later calls return the stored value without another read. The count of reads left drops on
    // every read, but only the software renderer is limited by it.
    if (slot->opacityStale)
    {
        // Unmeasured, a copy blends every texel: the same picture, as an opaque texel blends to itself. Only the
        // software renderer spreads its read-backs: a page reading one back in a later frame lost its screenshot.
        if (context.softwareRenderer && context.opacityReadsLeft <= 0) return nullptr;
        --context.opacityReadsLeft;
        const Image pixels = ReadRenderTarget(context, slot->texture);
        slot->opacity = MeasureTextureOpacity(pixels);
        slot->opacityStale = false;
        UnloadImage(pixels);
    }
    return &slot->opacity;
}

SDL_Texture* FindTexture(unsigned int id)
{
    const TextureSlot* slot = FindTextureSlot(id);
    return slot != nullptr ? slot->texture : nullptr;
}

void DestroyAllTextures()
{
    Context& context = GetContext();
    // Pending draws are discarded, not flushed, because they may refer to the textures destroyed
    // next.
    DiscardPendingDraws(context);
    for (const TextureSlot& slot : context.textures)
    {
        if (slot.texture != nullptr) SDL_DestroyTexture(slot.texture);
    }
    // Raising the base by the slot count means no id handed out so far reaches a later texture:
    // with base 0 and five slots, the base becomes 5 and the next id is 6.
    context.textureIdBase += static_cast<unsigned int>(context.textures.size());
    context.textures.clear();
    context.freeTextureIds.clear();
}

} // namespace platform_detail

using namespace platform_detail;

Texture2D LoadTexture(const char* fileName)
{
    if (!IsWindowReady())
    {
        std::fprintf(stderr, "WARNING: TEXTURE: cannot load %s before InitWindow\n", fileName ? fileName : "(null)");
        return {};
    }
    const Image image = LoadImage(fileName);
    if (image.data == nullptr) return {};
    const Texture2D texture = LoadTextureFromImage(image);
    UnloadImage(image);
    return texture;
}

Texture2D LoadTextureFromImage(Image image)
{
    const Context& context = GetContext();
    if (context.renderer == nullptr || image.data == nullptr || image.width <= 0 || image.height <= 0) return {};
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.data, image.width, image.height, 32,
                                                              image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return {};
    // SDL_CreateTextureFromSurface copies the pixels, so the surface, which only wraps image.data,
    // is freed at once and the image stays the caller's.
    SDL_Texture* texture = SDL_CreateTextureFromSurface(context.renderer, surface);
    SDL_FreeSurface(surface);
    if (texture == nullptr)
    {
        std::fprintf(stderr, "WARNING: TEXTURE: cannot create a %dx%d texture: %s\n", image.width, image.height,
                     SDL_GetError());
        return {};
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    const unsigned int id = AddTexture(texture);
    // Measured here from the image in memory, so this texture never needs a read-back.
    SetTextureOpacity(id, MeasureTextureOpacity(image));
    return {id, image.width, image.height, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
}

void UnloadTexture(Texture2D texture)
{
    TextureSlot* slot = FindTextureSlot(texture.id);
    if (slot == nullptr) return;
    Context& context = GetContext();
    FlushPendingDraws(context); // a batch may still hold copies of it
    SDL_DestroyTexture(slot->texture);
    *slot = {};
    // The cleared slot's null texture makes the id resolve to nothing until AddTexture hands it
    // out again.
    context.freeTextureIds.push_back(texture.id);
}

bool IsTextureTranslucent(Texture2D texture)
{
    const TextureSlot* slot = FindTextureSlot(texture.id);
    // A render target always reports not translucent here, whatever opacity its slot stores.
    return slot != nullptr && !slot->renderTarget && slot->opacity.translucent;
}

bool IsTextureReady(Texture2D texture)
{
    return FindTexture(texture.id) != nullptr;
}
