// sdl_context.h: the state the platform files share (window, renderer, textures, camera, input, timing).
// Private to src/platform: nothing above the platform includes this or any SDL header.
#pragma once

#include "platform/button_table.h"
#include "platform/core.h"
#include "platform/draw_batch.h"
#include "platform/texture_opacity.h"
#include "platform/types.h"

#include <SDL.h>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace platform_detail
{

inline constexpr int kKeyCount = 512;
inline constexpr int kMouseButtonCount = 3;
inline constexpr int kMaxGamepads = MAX_GAMEPADS;
inline constexpr int kGamepadButtonCount = GAMEPAD_BUTTON_RIGHT_THUMB + 1;
inline constexpr int kGamepadAxisCount = GAMEPAD_AXIS_RIGHT_TRIGGER + 1;

// One scripted event waiting for the next poll.
struct QueuedInput
{
    enum class Kind
    {
        Key,
        MouseButton,
        MouseMove,
        MouseWheel,
        GamepadButton,
        GamepadAxis
    };
    Kind kind = Kind::Key;
    int code = 0; // key, button or axis
    bool down = false;
    Vector2 value{}; // position, wheel amount (in y) or axis value (in x)
    int gamepad = 0;
};

// One gamepad slot: an opened SDL game controller, a scripted pad, or empty.
struct GamepadState
{
    SDL_GameController* controller = nullptr; // owned; null for a scripted pad and an empty slot
    SDL_JoystickID instance = -1;
    bool scripted = false;
    ButtonTable<kGamepadButtonCount> buttons;
    std::array<float, kGamepadAxisCount> axes{};
};

struct InputState
{
    ButtonTable<kKeyCount> keys;
    ButtonTable<kMouseButtonCount> buttons;
    Vector2 mouse{};
    Vector2 previousMouse{};
    float wheel = 0.0f;
    bool closeRequested = false;
    std::vector<QueuedInput> queue;
    std::vector<std::string> queuedDrops;  // InjectDroppedFile's, waiting for the next poll
    std::vector<std::string> droppedFiles; // not yet handed over by LoadDroppedFiles
    std::array<GamepadState, kMaxGamepads> gamepads;
};

// The active 2D camera, with its rotation and zoom folded into one 2x2 matrix for the per-quad transform.
struct CameraState
{
    bool active = false;
    Camera2D camera{};
    float cosZoom = 1.0f; // cos(rotation) * zoom
    float sinZoom = 0.0f; // sin(rotation) * zoom
};

struct Timing
{
    std::uint64_t start = 0;         // performance counter at InitWindow
    double previous = 0.0;           // seconds at the last time mark
    float frameTime = 0.0f;          // measured duration of the previous frame
    double drawFinishDuration = 0.0; // seconds the last EndDrawing spent carrying out the frame's queued drawing
    double presentDuration = 0.0;    // seconds the last present took
    std::array<float, 30> fpsSamples{};
    int fpsSampleCount = 0;
    int fpsNext = 0;
};

// One texture id's entry.
struct TextureSlot
{
    SDL_Texture* texture = nullptr; // null once unloaded
    TextureOpacity opacity;         // which texels are opaque
    bool renderTarget = false;      // drawn into between BeginTextureMode and EndTextureMode
    bool opacityStale = false;      // a render target drawn into since its opacity was last measured
};

// Between BeginTextureMode and EndTextureMode: the render texture drawn into, and the camera to give back.
struct TextureMode
{
    unsigned int id = 0; // 0: drawing goes to the frame canvas
    CameraState screenCamera;
};

// Calls into the renderer that draw: the frame being drawn, and the last finished frame.
struct DrawCallCount
{
    int current = 0;
    int lastFrame = 0;
};

struct Context
{
    bool headlessRequested = false;
    bool headlessPaced = false; // headless frames still wait for the target frame time
    float fixedFrameTime = 0.0f;
    double targetFrameTime = 0.0; // 0 means unpaced

    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* canvas = nullptr; // every frame is drawn here, so it can be read back after it was presented; null
                                   // where frames are drawn straight into the window (DrawsThroughFrameCanvas)
    bool headless = false;
    bool softwareRenderer = false; // SDL's software renderer: copies cost by the pixel, blending most
    int width = 0;
    int height = 0;
    int minWidth = 0; // SetWindowMinSize's, which a new window is never made smaller than; 0 for none
    int minHeight = 0;
    int targetWidth = 0; // what drawing lands on now: the frame canvas, or the render texture of TextureMode
    int targetHeight = 0;
    unsigned int configFlags = 0; // raylib's FLAG_... set before InitWindow
    bool resized = false;         // the frame took a new size at the last poll
    bool borderless = false;      // borderless full screen
    int windowedWidth = 0;        // the size to return to from full screen
    int windowedHeight = 0;

    // Texture id N lives at index N - 1 - textureIdBase. The base moves past every id handed out when the window
    // closes, so a handle kept from an earlier window finds nothing instead of another texture.
    std::vector<TextureSlot> textures;
    std::vector<unsigned int> freeTextureIds;
    unsigned int textureIdBase = 0;
    TextureMode textureMode;
    PendingDraws pending;

    CameraState camera;
    InputState input;
    Timing timing;
    DrawCallCount drawCalls;
    // Render targets whose opacity may still be read back this frame on the software renderer: a read-back costs a few
    // milliseconds there, so chunks that came into view together are measured over as many frames.
    int opacityReadsLeft = 1;
};

Context& GetContext();

// Every call into the renderer that draws counts once; the frame canvas shown by EndDrawing does not.
inline void CountDrawCall(Context& context)
{
    ++context.drawCalls.current;
}

// Where a world point lands on screen under the active camera (the identity without one).
inline Vector2 ToScreen(const CameraState& state, Vector2 point)
{
    if (!state.active) return point;
    const float dx = point.x - state.camera.target.x;
    const float dy = point.y - state.camera.target.y;
    return {state.camera.offset.x + state.cosZoom * dx - state.sinZoom * dy,
            state.camera.offset.y + state.sinZoom * dx + state.cosZoom * dy};
}

// Registers a renderer texture and returns its id; 0 (and the texture destroyed) when no slot is free.
// The texture starts with no opaque area known.
unsigned int AddTexture(SDL_Texture* texture);
TextureSlot* FindTextureSlot(unsigned int id);

// Records which texels of the texture are opaque; the draws use it to skip blending. Null for an unknown id.
void SetTextureOpacity(unsigned int id, TextureOpacity opacity);
// A render target's opacity is measured here, read back, when it was drawn into since: map chunks are drawn once and
// copied for many frames. On the software renderer one a frame: null for another not yet measured (nothing known to
// be opaque).
const TextureOpacity* FindTextureOpacity(unsigned int id);
SDL_Texture* FindTexture(unsigned int id);
void DestroyAllTextures();

// The default font's face: bold strokes stay whole pixels of full ink at the overlay's 18 to 24 pixels, where the
// regular face's one-and-a-third-pixel stems come out grey.
inline constexpr int kDefaultFontFace = FONT_FACE_BOLD;
// Builds and frees the default font's atlas; called by InitWindow and CloseWindow.
void LoadDefaultFont();
void UnloadDefaultFont();
// True for GetFontDefault()'s font and its copies, whose arrays the platform owns; text in it draws from sized faces.
bool IsDefaultFont(const Font& font);
// A Font of the given code points (ASCII for null) of a face (font_faces.h), fontSize pixels from ascent to descent.
Font LoadFontFromFace(int face, int fontSize, const int* codepoints, int codepointCount);

// Seconds since InitWindow.
double Now();

// Starts and stops SDL's game controller support; called by InitWindow and CloseWindow.
void OpenGamepadSupport();
void CloseGamepadSupport();
// Called by PollInputEvents: the start of a poll, a scripted pad event, an SDL event (non-pad events are ignored).
void BeginGamepadPoll(InputState& input);
void ApplyQueuedGamepadEvent(InputState& input, const QueuedInput& event);
void ApplyGamepadEvent(InputState& input, const SDL_Event& event);
// Called by PollInputEvents: a file dropped onto the window, by the OS or by InjectDroppedFile.
void AddDroppedFile(InputState& input, const char* path);
// Whether the window must be drawn off screen (asked for, or no display to show it on); otherwise names the video
// driver to try where that matters. Chosen by the build: desktop/video_output.cpp or web/video_output.cpp.
bool ChooseHeadlessVideo(bool headlessRequested);
// Shrinks and moves a new window into its display's usable area, title bar and borders included, never below
// minWidth x minHeight. The page's canvas keeps the size the page gives it. Chosen by the build, as above.
void FitWindowToDisplay(SDL_Window* window, int minWidth, int minHeight);
// Whether each frame is drawn into the frame canvas and copied to the window when shown, so it can still be read back
// afterwards; otherwise frames are drawn straight into the window. Chosen by the build as ChooseHeadlessVideo is.
bool DrawsThroughFrameCanvas();
// Called by PollInputEvents: a window that changed size gets a frame canvas of its new size.
void ApplyWindowEvent(const SDL_Event& event);

} // namespace platform_detail
