// window.cpp: the window and renderer's lifetime, the frame (BeginDrawing/EndDrawing) and its timing.
// Drawing itself is in draw.cpp, input in input.cpp, textures in texture.cpp.
#include "platform/core.h"
#include "platform/font_faces.h"
#include "platform/glyph_cache.h"
#include "platform/sdl_context.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace platform_detail
{

Context& GetContext()
{
    // A function-local static, so there is one context for the process and it is built on the
    // first call.
    static Context context;
    return context;
}

double Now()
{
    const Context& context = GetContext();
    // Before InitWindow, and after CloseWindow resets the timing, start is 0 and the time reads 0.
    if (context.timing.start == 0) return 0.0;
    const std::uint64_t elapsed = SDL_GetPerformanceCounter() - context.timing.start;
    // Counter ticks since InitWindow divided by ticks per second give seconds.
    return static_cast<double>(elapsed) / static_cast<double>(SDL_GetPerformanceFrequency());
}

} // namespace platform_detail

using namespace platform_detail;

namespace
{

// The largest side that InitWindow, SetWindowMinSize and SetWindowSize accept.
constexpr int kMaxWindowSide = 16384;

SDL_Renderer* CreateRenderer(SDL_Window* window, bool headless)
{
    // A headless window always gets the software renderer; a shown one tries an accelerated
    // renderer first and falls back to software.
    if (!headless)
    {
        SDL_Renderer* accelerated = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
        if (accelerated != nullptr) return accelerated;
    }
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

void ReportInitFailure(const char* what)
{
    std::fprintf(stderr, "WARNING: InitWindow: %s: %s\n", what, SDL_GetError());
}

void SelectHeadlessVideo(Context& context)
{
    context.headless = true;
    // SDL_HINT_OVERRIDE makes the dummy driver win even over an SDL_VIDEODRIVER environment
    // setting.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
}

// A display that is named but cannot be opened (a stale DISPLAY, say) falls back to headless output rather than
// leaving the program without a window; IsWindowShownOnDisplay tells the caller, which knows how to say it.
bool InitVideo(Context& context)
{
    // Reset first, because a fallback during an earlier InitWindow may have left it set.
    context.headless = false;
    // When the platform's ChooseHeadlessVideo says so, the dummy driver is chosen before the first
    // attempt.
    if (ChooseHeadlessVideo(context.headlessRequested)) SelectHeadlessVideo(context);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return true;
    // The retry on the dummy driver happens only if the first attempt was not already headless,
    // since repeating it would fail the same way.
    if (!context.headless)
    {
        SelectHeadlessVideo(context);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) return true;
    }
    ReportInitFailure("cannot initialise SDL video");
    return false;
}

void DestroyWindowObjects(Context& context)
{
    // Torn down in reverse order of creation: the canvas belongs to the renderer, and the renderer
    // to the window.
    if (context.canvas != nullptr) SDL_DestroyTexture(context.canvas);
    if (context.renderer != nullptr) SDL_DestroyRenderer(context.renderer);
    if (context.window != nullptr) SDL_DestroyWindow(context.window);
    context.canvas = nullptr;
    context.renderer = nullptr;
    context.window = nullptr;
    // Pairs with SDL_InitSubSystem in InitVideo; InitWindow's failure path and CloseWindow both
    // come through here.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// The canvas every frame is drawn to, as large as the window; the renderer draws to it from then on. Without one,
// frames are drawn into the window itself.
bool CreateCanvas(Context& context, int width, int height)
{
    // Without a canvas, the target size is simply the window size.
    if (!DrawsThroughFrameCanvas())
    {
        context.targetWidth = width;
        context.targetHeight = height;
        return true;
    }
    SDL_Texture* canvas =
        SDL_CreateTexture(context.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    // On failure the new texture is freed and any old canvas stays in place, so a failed resize in
    // ApplyWindowEvent keeps drawing at the old size.
    if (canvas == nullptr || SDL_SetRenderTarget(context.renderer, canvas) != 0)
    {
        if (canvas != nullptr) SDL_DestroyTexture(canvas);
        return false;
    }
    // The old canvas is destroyed only once the new one has become the render target.
    if (context.canvas != nullptr) SDL_DestroyTexture(context.canvas);
    context.canvas = canvas;
    context.targetWidth = width;
    context.targetHeight = height;
    // A new target texture's pixels are undefined, so it starts cleared to opaque black.
    SDL_SetRenderDrawColor(context.renderer, 0, 0, 0, 255);
    SDL_RenderClear(context.renderer);
    return true;
}

// A shown window fits its display (headless, it keeps the size asked for, whatever the dummy display's); the window
// size is what the canvas takes.
bool CreateWindowObjects(Context& context, int& width, int& height, const char* title)
{
    Uint32 flags = context.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if ((context.configFlags & FLAG_WINDOW_RESIZABLE) != 0) flags |= SDL_WINDOW_RESIZABLE;
    context.window = SDL_CreateWindow(title != nullptr ? title : "", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      width, height, flags);
    if (context.window == nullptr)
    {
        ReportInitFailure("cannot create the window");
        return false;
    }
    // The minimum is applied before fitting to the display, so that FitWindowToDisplay can respect
    // it.
    if (context.minWidth > 0) SDL_SetWindowMinimumSize(context.window, context.minWidth, context.minHeight);
    if (!context.headless) FitWindowToDisplay(context.window, context.minWidth, context.minHeight);
    // Reads the real size back into the caller's variables, since fitting or the minimum may have
    // changed the size asked for.
    SDL_GetWindowSize(context.window, &width, &height);
    context.renderer = CreateRenderer(context.window, context.headless);
    if (context.renderer == nullptr)
    {
        ReportInitFailure("cannot create a renderer");
        return false;
    }
    SDL_RendererInfo info{};
    // True only when the info query succeeds and reports the software flag.
    context.softwareRenderer =
        SDL_GetRendererInfo(context.renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (!CreateCanvas(context, width, height))
    {
        ReportInitFailure("cannot create the frame canvas");
        return false;
    }
    return true;
}

// Sleeps most of the remaining time, then spins, because SDL_Delay overshoots by up to a scheduler tick.
void WaitUntil(double deadline)
{
    const double remaining = deadline - Now();
    if (remaining <= 0.0) return;
    // Example: with 10 ms left it sleeps 9 ms (9.5 truncated) and spins through the rest.
    const double sleepSeconds = remaining * 0.95;
    // When there is 1 ms or less to sleep, it only spins.
    if (sleepSeconds > 0.001) SDL_Delay(static_cast<Uint32>(sleepSeconds * 1000.0));
    while (Now() < deadline)
    {
    }
}

void RecordFpsSample(Timing& timing, float frameTime)
{
    // A ring buffer: fpsNext is the slot to overwrite next, and fpsSampleCount grows until it
    // reaches the buffer's size, then stays there.
    timing.fpsSamples[static_cast<std::size_t>(timing.fpsNext)] = frameTime;
    timing.fpsNext = (timing.fpsNext + 1) % static_cast<int>(timing.fpsSamples.size());
    if (timing.fpsSampleCount < static_cast<int>(timing.fpsSamples.size())) ++timing.fpsSampleCount;
}

void PresentCanvas(Context& context)
{
    // The renderer batches drawing until it is needed; finishing it first keeps drawing time out of presenting.
    const double drawingQueued = Now();
    // Queued draws are flushed before SDL_RenderFlush so that all of this frame's drawing falls
    // inside drawFinishDuration.
    FlushPendingDraws(context);
    SDL_RenderFlush(context.renderer);
    const double start = Now();
    context.timing.drawFinishDuration = start - drawingQueued;
    if (context.canvas != nullptr)
    {
        // Presenting needs the window as the target: the canvas is copied over the whole window,
        // then the target goes back to the canvas for the next frame.
        SDL_SetRenderTarget(context.renderer, nullptr);
        SDL_RenderCopy(context.renderer, context.canvas, nullptr, nullptr);
    }
    SDL_RenderPresent(context.renderer);
    if (context.canvas != nullptr) SDL_SetRenderTarget(context.renderer, context.canvas);
    context.timing.presentDuration = Now() - start;
}

// SDL changes no mode for a hidden window, so headless the window simply takes its display's size, as the
// frame would on a screen.
bool EnterBorderless(Context& context)
{
    // A shown window goes to desktop fullscreen, which keeps the display's current mode.
    if (!context.headless) return SDL_SetWindowFullscreen(context.window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    SDL_Rect display{};
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(context.window), &display) != 0) return false;
    SDL_SetWindowSize(context.window, display.w, display.h);
    return true;
}

} // namespace

void SetHeadlessMode(bool headless)
{
    GetContext().headlessRequested = headless;
}

void SetHeadlessPacing(bool paced)
{
    GetContext().headlessPaced = paced;
}

void SetFixedFrameTime(float seconds)
{
    // Zero or a negative value turns the fixed frame time off.
    GetContext().fixedFrameTime = seconds > 0.0f ? seconds : 0.0f;
}

void SetConfigFlags(unsigned int flags)
{
    GetContext().configFlags = flags;
}

void InitWindow(int width, int height, const char* title)
{
    Context& context = GetContext();
    // A second call while a window exists does nothing.
    if (IsWindowReady()) return;
    if (width <= 0 || height <= 0 || width > kMaxWindowSide || height > kMaxWindowSide)
    {
        std::fprintf(stderr, "WARNING: InitWindow: invalid window size %dx%d\n", width, height);
        return;
    }
    // Set before the renderer exists so that it is created with them; nearest sampling keeps
    // scaled pixels sharp.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (!InitVideo(context)) return;
    if (!CreateWindowObjects(context, width, height, title))
    {
        DestroyWindowObjects(context);
        return;
    }
    context.width = width;
    context.height = height;
    // The windowed size is recorded so that leaving borderless mode can restore it.
    context.windowedWidth = width;
    context.windowedHeight = height;
    context.borderless = false;
    context.resized = false;
    context.input = InputState{};
    context.camera = CameraState{};
    context.timing = Timing{};
    // Timing restarts with this window, so Now() and GetTime() count from here.
    context.timing.start = SDL_GetPerformanceCounter();
    context.drawCalls = {};
    // Blending is turned on so that shape colours with alpha below 255 blend.
    SDL_SetRenderDrawBlendMode(context.renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(context.renderer, 0, 0, 0, 255);
    SDL_RenderClear(context.renderer);
    LoadDefaultFont();
    OpenGamepadSupport();
}

void CloseWindow()
{
    Context& context = GetContext();
    if (!IsWindowReady()) return;
    CloseGamepadSupport();
    // Called first so that the renderer no longer targets a texture that DestroyAllTextures is
    // about to free.
    EndTextureMode();
    UnloadDefaultFont();
    ClearGlyphCache();
    ForgetFontFaces();
    DestroyAllTextures();
    DestroyWindowObjects(context);
    // TTF_WasInit counts SDL_ttf's initialisations, so TTF_Quit runs only if the font library was
    // started.
    if (TTF_WasInit() > 0) TTF_Quit();
    context.width = 0;
    context.height = 0;
    context.minWidth = 0;
    context.minHeight = 0;
    context.timing = Timing{};
}

bool IsWindowReady()
{
    return GetContext().renderer != nullptr;
}

bool IsWindowShownOnDisplay()
{
    const Context& context = GetContext();
    if (!IsWindowReady() || context.headless) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    // A window counts as shown only on a real driver; the dummy and offscreen drivers draw nowhere
    // visible.
    return driver != nullptr && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

bool WindowShouldClose()
{
    if (!IsWindowReady()) return true;
    return GetContext().input.closeRequested || IsKeyPressed(KEY_ESCAPE);
}

void SetTargetFPS(int fps)
{
    // fps below 1 turns waiting off; 60 gives about 0.0167 s per frame.
    GetContext().targetFrameTime = fps < 1 ? 0.0 : 1.0 / fps;
}

float GetFrameTime()
{
    const Context& context = GetContext();
    // A fixed frame time replaces the measured one.
    if (context.fixedFrameTime > 0.0f) return context.fixedFrameTime;
    return context.timing.frameTime;
}

double GetTime()
{
    return Now();
}

int GetFPS()
{
    const Timing& timing = GetContext().timing;
    float sum = 0.0f;
    for (int i = 0; i < timing.fpsSampleCount; ++i) sum += timing.fpsSamples[static_cast<std::size_t>(i)];
    // sum is 0 before any frame has finished, which would otherwise divide by zero.
    if (sum <= 0.0f) return 0;
    // Sample count over total seconds: 60 samples summing to 1.0 s give 60.
    return static_cast<int>(std::lround(timing.fpsSampleCount / sum));
}

int GetScreenWidth()
{
    return GetContext().width;
}

int GetScreenHeight()
{
    return GetContext().height;
}

void SetWindowMinSize(int width, int height)
{
    Context& context = GetContext();
    if (width <= 0 || height <= 0 || width > kMaxWindowSide || height > kMaxWindowSide) return;
    context.minWidth = width;
    context.minHeight = height;
    if (context.window != nullptr) SDL_SetWindowMinimumSize(context.window, width, height);
}

void SetWindowSize(int width, int height)
{
    const Context& context = GetContext();
    if (context.window == nullptr || width <= 0 || height <= 0 || width > kMaxWindowSide || height > kMaxWindowSide)
        return;
    // Only asks SDL; context.width and the canvas follow when ApplyWindowEvent sees the size
    // change.
    SDL_SetWindowSize(context.window, width, height);
}

bool IsWindowResized()
{
    return GetContext().resized;
}

bool IsWindowState(unsigned int flag)
{
    const Context& context = GetContext();
    if (flag == FLAG_BORDERLESS_WINDOWED_MODE) return context.borderless;
    if (flag == FLAG_WINDOW_RESIZABLE) return (context.configFlags & FLAG_WINDOW_RESIZABLE) != 0;
    return false;
}

void ToggleBorderlessWindowed()
{
    Context& context = GetContext();
    if (context.window == nullptr) return;
    if (!context.borderless)
    {
        // The size before going borderless is kept so that it can be restored later.
        context.windowedWidth = context.width;
        context.windowedHeight = context.height;
        // borderless stays false if entering the mode fails.
        context.borderless = EnterBorderless(context);
        return;
    }
    // Only a shown window was made fullscreen; a headless one was merely resized.
    if (!context.headless) SDL_SetWindowFullscreen(context.window, 0);
    // Not every video driver gives the old size back by itself.
    SDL_SetWindowSize(context.window, context.windowedWidth, context.windowedHeight);
    context.borderless = false;
}

double GetLastDrawFinishDuration()
{
    return GetContext().timing.drawFinishDuration;
}

double GetLastPresentDuration()
{
    return GetContext().timing.presentDuration;
}

int GetLastFrameDrawCalls()
{
    return GetContext().drawCalls.lastFrame;
}

void BeginDrawing()
{
    GetContext().camera.active = false;
}

void EndDrawing()
{
    Context& context = GetContext();
    if (!IsWindowReady()) return;
    EndTextureMode(); // a frame never ends drawing into a texture
    context.camera.active = false;
    PresentCanvas(context);
    context.drawCalls = {0, context.drawCalls.current};
    context.opacityReadsLeft = 1;

    Timing& timing = context.timing;
    // A shown window is always paced; a headless one only after SetHeadlessPacing(true).
    const bool paced = !context.headless || context.headlessPaced;
    // The deadline counts from the end of the previous frame, so time spent drawing comes out of
    // the wait.
    if (paced && context.targetFrameTime > 0.0) WaitUntil(timing.previous + context.targetFrameTime);
    const double now = Now();
    // frameTime includes the wait: at a 60 fps target it comes to about 0.0167 s.
    timing.frameTime = static_cast<float>(now - timing.previous);
    timing.previous = now;
    // The sample uses GetFrameTime, so with a fixed frame time GetFPS reports the fixed rate.
    RecordFpsSample(timing, GetFrameTime());
    PollInputEvents();
}

namespace platform_detail
{

void ApplyWindowEvent(const SDL_Event& event)
{
    Context& context = GetContext();
    // Only size changes are handled, and only once a window exists.
    if (event.window.event != SDL_WINDOWEVENT_SIZE_CHANGED || context.window == nullptr) return;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(context.window, &width, &height);
    // An unchanged size returns early, so resized is set only for a real change.
    if (width <= 0 || height <= 0 || (width == context.width && height == context.height)) return;
    // If the new canvas cannot be made, the width, height and resized flag all keep their old
    // values.
    if (!CreateCanvas(context, width, height)) return; // keep drawing at the old size
    context.width = width;
    context.height = height;
    context.resized = true;
}

} // namespace platform_detail
