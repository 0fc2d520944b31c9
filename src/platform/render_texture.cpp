// render_texture.cpp: textures drawing can go to, and switching drawing between them and the frame canvas.
// They live in the same table as loaded textures, so every draw takes them as it takes any texture.
#include "platform/core.h"
#include "platform/sdl_context.h"

#include <SDL.h>
#include <cstdio>

using namespace platform_detail;

namespace
{

constexpr int kMaxRenderTextureSide = 16384;

// Clears the texture to transparent black, so a new render texture starts see-through; the target
// current before the call is restored, so drawing in progress is not redirected.
void ClearTarget(const Context& context, SDL_Texture* texture)
{
    SDL_Texture* drawingTo = SDL_GetRenderTarget(context.renderer);
    SDL_SetRenderTarget(context.renderer, texture);
    SDL_SetRenderDrawColor(context.renderer, 0, 0, 0, 0);
    SDL_RenderClear(context.renderer);
    SDL_SetRenderTarget(context.renderer, drawingTo);
}

// The size drawing lands on: the texture's between BeginTextureMode and EndTextureMode, the frame's otherwise.
void SetTargetSize(Context& context, int width, int height)
{
    context.targetWidth = width;
    context.targetHeight = height;
}

} // namespace

RenderTexture2D LoadRenderTexture(int width, int height)
{
    Context& context = GetContext();
    if (context.renderer == nullptr || width <= 0 || height <= 0 || width > kMaxRenderTextureSide ||
        height > kMaxRenderTextureSide)
        return {};
    SDL_Texture* texture =
        SDL_CreateTexture(context.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (texture == nullptr)
    {
        std::fprintf(stderr, "WARNING: TEXTURE: cannot create a %dx%d render texture: %s\n", width, height,
                     SDL_GetError());
        return {};
    }
    // Queued draws are carried out first, while the target they were meant for is still current,
    // because ClearTarget switches targets for a moment.
    FlushPendingDraws(context);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    ClearTarget(context, texture);
    const unsigned int id = AddTexture(texture);
    TextureSlot* slot = FindTextureSlot(id);
    // Marked as a render target so that BeginTextureMode, UnloadRenderTexture and
    // IsRenderTextureReady accept this id; marked stale so its opacity is measured before draws
    // rely on it.
    slot->renderTarget = true;
    slot->opacityStale = true;
    const Texture2D colour{id, width, height, 1, PIXELFORMAT_UNCOMPRESSED_R8G8B8A8};
    return {id, colour, {}};
}

void UnloadRenderTexture(RenderTexture2D target)
{
    const TextureSlot* slot = FindTextureSlot(target.texture.id);
    if (slot == nullptr || !slot->renderTarget) return;
    // Texture mode is ended first so drawing is not left aimed at a destroyed texture and the
    // screen camera is given back.
    if (GetContext().textureMode.id == target.texture.id) EndTextureMode();
    UnloadTexture(target.texture);
}

bool IsRenderTextureReady(RenderTexture2D target)
{
    const TextureSlot* slot = FindTextureSlot(target.texture.id);
    return slot != nullptr && slot->renderTarget;
}

void BeginTextureMode(RenderTexture2D target)
{
    Context& context = GetContext();
    TextureSlot* slot = FindTextureSlot(target.texture.id);
    if (slot == nullptr || !slot->renderTarget) return;
    // Ending an open texture mode first gives back the screen camera, so the camera saved below is
    // the screen's and not the previous texture's.
    if (context.textureMode.id != 0) EndTextureMode();
    FlushPendingDraws(context);
    // If the switch fails, the mode, camera and target size stay as they were.
    if (SDL_SetRenderTarget(context.renderer, slot->texture) != 0) return;
    slot->opacityStale = true;
    // The screen camera is kept here for EndTextureMode to give back.
    context.textureMode = {target.texture.id, context.camera};
    context.camera.active = false; // as raylib, which starts the texture's drawing with no transform
    SetTargetSize(context, target.texture.width, target.texture.height);
}

void EndTextureMode()
{
    Context& context = GetContext();
    if (context.textureMode.id == 0) return;
    FlushPendingDraws(context);
    // Where frames are drawn straight into the window, canvas is null, and SDL takes a null target
    // as the window itself.
    SDL_SetRenderTarget(context.renderer, context.canvas);
    context.camera = context.textureMode.screenCamera;
    context.textureMode = {};
    SetTargetSize(context, context.width, context.height);
}
