// screenshot.cpp: reading the frame back: the frame being drawn, or the one just presented once EndDrawing ran.
// Both read the frame canvas, which keeps its pixels after presenting (in a browser, which draws into the page's
// canvas directly, only the frame being drawn can be read).
#include "platform/core.h"
#include "platform/sdl_context.h"

#include <SDL.h>
#include <cstdio>

using namespace platform_detail;

Image LoadImageFromScreen()
{
    Context& context = GetContext();
    if (context.renderer == nullptr) return {};
    FlushPendingDraws(context);
    Image image = GenImageColor(context.width, context.height, BLACK);
    if (image.data == nullptr) return image;
    if (SDL_RenderReadPixels(context.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.data, image.width * 4) != 0)
    {
        UnloadImage(image);
        return {};
    }
    // The window shows no transparency, so neither does its copy.
    auto* pixels = static_cast<unsigned char*>(image.data);
    const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    for (std::size_t i = 0; i < count; ++i) pixels[i * 4 + 3] = 255;
    return image;
}

void TakeScreenshot(const char* fileName)
{
    const Image image = LoadImageFromScreen();
    if (image.data == nullptr)
    {
        std::fprintf(stderr, "WARNING: SCREENSHOT: nothing to capture (no window)\n");
        return;
    }
    ExportImage(image, fileName); // reports its own failure
    UnloadImage(image);
}
