// core.h: window, timing, input, 2D drawing, textures and text with raylib's names and semantics, on SDL2.
// Audio is in audio.h and the GUI controls in gui.h; nothing here outlives CloseWindow.
#pragma once

#include "platform/types.h"

//------------------------------------------------------------------------------------------------------------------
// Options that must be set before InitWindow (the game's command line maps onto them)
//------------------------------------------------------------------------------------------------------------------

// Dummy video driver and software renderer, no frame pacing. Also chosen when no display is available.
void SetHeadlessMode(bool headless);
// Headless frames wait for the target frame rate as a window's do, so that files can change while a run goes on.
void SetHeadlessPacing(bool paced);
// Every frame reports this duration through GetFrameTime; 0 (the default) measures real time.
void SetFixedFrameTime(float seconds);
// FLAG_WINDOW_RESIZABLE lets the user resize the window; the frame follows its size.
void SetConfigFlags(unsigned int flags);

//------------------------------------------------------------------------------------------------------------------
// Window and timing
//------------------------------------------------------------------------------------------------------------------

// A shown window opens at width x height, or smaller to fit its display's usable area with its title bar and
// borders, but never below the size SetWindowMinSize gave before; a headless one at exactly width x height.
void InitWindow(int width, int height, const char* title);
void CloseWindow();
bool IsWindowReady();
bool IsWindowShownOnDisplay();  // false when headless, or when SDL could only draw off screen (no usable display)
bool WindowShouldClose();  // close requested or Escape pressed
void SetTargetFPS(int fps);
float GetFrameTime();  // seconds the previous frame took
double GetTime();      // seconds since InitWindow
int GetFPS();
int GetScreenWidth();
int GetScreenHeight();
// Resizing: the frame takes the window's new size at the next poll, and IsWindowResized says so for that frame.
// The minimum holds for the window open now, or for the next one InitWindow opens (until CloseWindow).
void SetWindowMinSize(int width, int height);
void SetWindowSize(int width, int height);
bool IsWindowResized();
// FLAG_BORDERLESS_WINDOWED_MODE while the window covers its display without borders.
bool IsWindowState(unsigned int flag);
// Borderless full screen on the window's display, and back to the window's last size.
void ToggleBorderlessWindowed();
// Drawing calls are batched: seconds the last EndDrawing spent carrying out the frame's queued drawing, then
// handing the frame to the screen (without the wait for the frame rate cap).
double GetLastDrawFinishDuration();
double GetLastPresentDuration();
// Calls into the renderer that drew something during the last finished frame: a copy or a batch of quads, a fill,
// a line strip or a shape each count once (in a browser each is one WebGL draw).
int GetLastFrameDrawCalls();

//------------------------------------------------------------------------------------------------------------------
// Input (state is refreshed once per frame, in EndDrawing, like raylib)
//------------------------------------------------------------------------------------------------------------------

bool IsKeyPressed(int key);   // went down this frame
bool IsKeyDown(int key);      // held
bool IsKeyReleased(int key);  // went up this frame
bool IsKeyUp(int key);        // not held
bool IsMouseButtonPressed(int button);
bool IsMouseButtonDown(int button);
bool IsMouseButtonReleased(int button);
Vector2 GetMousePosition();
Vector2 GetMouseDelta();
float GetMouseWheelMove();

// Scripted input: queued events are applied at the next input poll, exactly as if the OS had sent them.
void InjectKeyEvent(int key, bool down);
void InjectMouseButtonEvent(int button, bool down);
void InjectMouseMove(Vector2 position);
void InjectMouseWheel(float amount);
// Applies queued and OS events now, as EndDrawing does; lets tests step input without drawing.
void PollInputEvents();

// Files dropped onto the window (from a file manager, or onto the page in a browser), gathered at each poll until
// they are loaded. LoadDroppedFiles hands over every path gathered so far, oldest first, and starts a new list.
bool IsFileDropped();
FilePathList LoadDroppedFiles();
void UnloadDroppedFiles(FilePathList files);
// A drop made by a program (tests, the browser page): gathered at the next poll like one from the window.
void InjectDroppedFile(const char* path);

// Gamepads: SDL game controllers in up to four slots, numbered from 0 in the order they were plugged in. Pads
// plugged in or out while the game runs are picked up at the next poll; an unplugged pad reads as released.
inline constexpr int MAX_GAMEPADS = 4;
bool IsGamepadAvailable(int gamepad);
const char* GetGamepadName(int gamepad);  // "" when the slot is empty
bool IsGamepadButtonPressed(int gamepad, int button);
bool IsGamepadButtonDown(int gamepad, int button);
bool IsGamepadButtonReleased(int gamepad, int button);
bool IsGamepadButtonUp(int gamepad, int button);  // false when the pad is absent, like raylib
float GetGamepadAxisMovement(int gamepad, int axis);
int GetGamepadAxisCount(int gamepad);
// Scripted pad input: the first scripted event makes that slot a present pad, as if one were plugged in.
void InjectGamepadButtonEvent(int gamepad, int button, bool down);
void InjectGamepadAxisEvent(int gamepad, int axis, float value);

//------------------------------------------------------------------------------------------------------------------
// Drawing
//------------------------------------------------------------------------------------------------------------------

void BeginDrawing();
void EndDrawing();
void ClearBackground(Color color);
void BeginMode2D(Camera2D camera);
void EndMode2D();
Vector2 GetScreenToWorld2D(Vector2 position, Camera2D camera);
Vector2 GetWorldToScreen2D(Vector2 position, Camera2D camera);

// Draws `source` of the texture into `dest`, rotated by `rotation` degrees around `origin` (relative to dest's
// top-left). A negative source width or height mirrors the image on that axis.
void DrawTexturePro(Texture2D texture, Rectangle source, Rectangle dest, Vector2 origin, float rotation, Color tint);
void DrawTexture(Texture2D texture, int posX, int posY, Color tint);
// The whole texture at its own pixel size whatever the camera's zoom, its top-left corner on the whole pixel nearest
// to where the camera puts `position` (rounded as every quad edge is). For pictures drawn at the camera's zoom
// already, such as a render texture of map tiles: no texel is scaled twice.
void DrawTextureUnscaled(Texture2D texture, Vector2 position, Color tint);
void DrawLineV(Vector2 startPos, Vector2 endPos, Color color);
void DrawLineEx(Vector2 startPos, Vector2 endPos, float thick, Color color);
void DrawCircleV(Vector2 center, float radius, Color color);
void DrawRectangle(int posX, int posY, int width, int height, Color color);
void DrawRectangleRec(Rectangle rec, Color color);
void DrawRectangleLinesEx(Rectangle rec, float lineThick, Color color);
void DrawEllipseLines(int centerX, int centerY, float radiusH, float radiusV, Color color);

//------------------------------------------------------------------------------------------------------------------
// Textures and images
//------------------------------------------------------------------------------------------------------------------

Texture2D LoadTexture(const char* fileName);  // id 0 when the file cannot be read or decoded
// Whether some texel is neither fully opaque nor fully clear (a soft edge, a glass pane): such texels blend into
// what lies under them. False for an unknown texture and for render textures.
bool IsTextureTranslucent(Texture2D texture);
Texture2D LoadTextureFromImage(Image image);
void UnloadTexture(Texture2D texture);
bool IsTextureReady(Texture2D texture);
Image LoadImage(const char* fileName);  // RGBA8; data null when the file cannot be read
// A file's bytes already in memory; fileType is its extension (".png"), which only a TGA needs.
Image LoadImageFromMemory(const char* fileType, const unsigned char* fileData, int dataSize);
Image GenImageColor(int width, int height, Color color);
Image LoadImageFromScreen();  // the frame drawn so far, RGBA8
void UnloadImage(Image image);
Color GetImageColor(Image image, int x, int y);
void ImageDrawPixel(Image* image, int x, int y, Color color);
void ImageColorReplace(Image* image, Color color, Color replace);  // every pixel equal to color, all four channels
bool ExportImage(Image image, const char* fileName);  // PNG, JPEG or BMP, as the extension names
bool IsImageExportSupported(const char* fileName);     // .png, .jpg, .jpeg or .bmp
void TakeScreenshot(const char* fileName);              // the current frame, as ExportImage writes it

// Render textures start clear (every pixel transparent black); id 0 when the renderer cannot make one. Between
// BeginTextureMode and EndTextureMode drawing goes to the texture, with no camera until BeginMode2D: its pixel
// (0, 0) is the top-left corner. EndTextureMode gives back the frame with the camera that was active before.
// Texture modes do not nest: a second BeginTextureMode ends the first.
RenderTexture2D LoadRenderTexture(int width, int height);
void UnloadRenderTexture(RenderTexture2D target);
bool IsRenderTextureReady(RenderTexture2D target);
void BeginTextureMode(RenderTexture2D target);
void EndTextureMode();

//------------------------------------------------------------------------------------------------------------------
// Text (UTF-8)
//------------------------------------------------------------------------------------------------------------------

// The default font is DejaVu Sans Bold, compiled in and drawn from its outlines at the size asked for: glyphs are
// rasterised at that size on first use and cached, so text is as sharp at 24 pixels as at 10. fontSize is the
// height of a line (ascent plus descent), as in raylib; any code point the font has draws, others as a box.
Font GetFontDefault();
// Rasterises exactly the given code points (or ASCII 32..126 when codepoints is null) into one atlas.
Font LoadFontEx(const char* fileName, int fontSize, const int* codepoints, int codepointCount);
void UnloadFont(Font font);
bool IsFontReady(Font font);
void DrawText(const char* text, int posX, int posY, int fontSize, Color color);
void DrawTextEx(Font font, const char* text, Vector2 position, float fontSize, float spacing, Color tint);
int MeasureText(const char* text, int fontSize);
Vector2 MeasureTextEx(Font font, const char* text, float fontSize, float spacing);
void DrawFPS(int posX, int posY);

// Text with a chosen TrueType face at an exact size, for text that must match an editor's layout (map text
// objects): faces are the compiled-in DejaVu Sans and its bold, or a font file.
inline constexpr int FONT_FACE_REGULAR = 0;
inline constexpr int FONT_FACE_BOLD = 1;
int LoadFontFace(const char* fileName);           // a face for DrawTextRun; -1 when the file is not a font
int FindFontFace(const char* family, bool bold);  // the machine's font of that family, else DejaVu Sans
TextRunMetrics MeasureTextRunMetrics(const TextRun& run);
float MeasureTextRun(const TextRun& run, const char* text);  // width of one line; a newline ends it
void DrawTextRun(const TextRun& run, const char* text, Vector2 position, Color tint);  // position: line top-left
// printf-style formatting into a small ring of static buffers, like raylib: copy the result if you keep it.
const char* TextFormat(const char* text, ...);

//------------------------------------------------------------------------------------------------------------------
// Misc
//------------------------------------------------------------------------------------------------------------------

int ColorToInt(Color color);  // 0xRRGGBBAA
Color GetColor(unsigned int hexValue);
Color Fade(Color color, float alpha);
bool CheckCollisionPointRec(Vector2 point, Rectangle rec);
bool FileExists(const char* fileName);
