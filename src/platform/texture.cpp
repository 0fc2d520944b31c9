// texture.cpp: textures on the renderer and the table that maps a Texture's id to its SDL texture.
// Every texture is destroyed by CloseWindow; ids are reused after UnloadTexture.
#include "platform/core.h"
#include "platform/sdl_context.h"

#include <SDL.h>
#include <cstdio>
#include <utility>

namespace platform_detail
{

unsigned int AddTexture(SDL_Texture* texture)
{
    Context& context = GetContext();
    if (!context.freeTextureIds.empty())
    {
        const unsigned int id = context.freeTextureIds.back();
        context.freeTextureIds.pop_back();
        context.textures[id - 1] = texture;
        context.textureOpacity[id - 1] = {};
        return id;
    }
    context.textures.push_back(texture);
    context.textureOpacity.emplace_back();
    return static_cast<unsigned int>(context.textures.size());
}

void SetTextureOpacity(unsigned int id, TextureOpacity opacity)
{
    Context& context = GetContext();
    if (id == 0 || id > context.textureOpacity.size()) return;
    context.textureOpacity[id - 1] = std::move(opacity);
}

const TextureOpacity* FindTextureOpacity(unsigned int id)
{
    const Context& context = GetContext();
    if (id == 0 || id > context.textureOpacity.size()) return nullptr;
    return &context.textureOpacity[id - 1];
}

SDL_Texture* FindTexture(unsigned int id)
{
    const Context& context = GetContext();
    if (id == 0 || id > context.textures.size()) return nullptr;
    return context.textures[id - 1];
}

void DestroyAllTextures()
{
    Context& context = GetContext();
    for (SDL_Texture* texture : context.textures)
    {
        if (texture != nullptr) SDL_DestroyTexture(texture);
    }
    context.textures.clear();
    context.textureOpacity.clear();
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
    SetTextureOpacity(id, MeasureTextureOpacity(image));
    return {id, image.width, image.height, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
}

void UnloadTexture(Texture2D texture)
{
    SDL_Texture* sdlTexture = FindTexture(texture.id);
    if (sdlTexture == nullptr) return;
    SDL_DestroyTexture(sdlTexture);
    Context& context = GetContext();
    context.textures[texture.id - 1] = nullptr;
    context.textureOpacity[texture.id - 1] = {};
    context.freeTextureIds.push_back(texture.id);
}

bool IsTextureReady(Texture2D texture)
{
    return FindTexture(texture.id) != nullptr;
}
