// types.h: the plain records, key codes and colours of the platform layer, with raylib's names and values.
// Everything above the platform speaks these types; only src/platform knows about SDL and OpenAL.
#pragma once

// 2D vector in whatever space the caller works in (world units or pixels); +y points down.
struct Vector2
{
    float x = 0.0f;
    float y = 0.0f;
};

inline Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vector2 operator*(Vector2 v, float s) { return {v.x * s, v.y * s}; }
inline bool operator==(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }

// Axis-aligned rectangle: top-left corner and size.
struct Rectangle
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

inline bool operator==(const Rectangle& a, const Rectangle& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// 8-bit RGBA colour, not premultiplied.
struct Color
{
    unsigned char r = 0;
    unsigned char g = 0;
    unsigned char b = 0;
    unsigned char a = 0;
};

inline bool operator==(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// A texture that lives on the renderer. id 0 means "not loaded".
struct Texture
{
    unsigned int id = 0;
    int width = 0;
    int height = 0;
    int mipmaps = 0;
    int format = 0;
};
using Texture2D = Texture;

// A texture that drawing can go to (BeginTextureMode). Unlike raylib's on OpenGL, its picture is stored upright:
// draw it with a positive source height.
struct RenderTexture
{
    unsigned int id = 0; // 0 means "not loaded"; the same as texture.id
    Texture texture{};
    Texture depth{}; // always empty: 2D drawing needs no depth
};
using RenderTexture2D = RenderTexture;

// CPU-side RGBA8 pixels (format is always PIXELFORMAT_UNCOMPRESSED_R8G8B8A8).
// Paths handed over by LoadDroppedFiles; UnloadDroppedFiles frees them.
struct FilePathList
{
    unsigned int capacity = 0;
    unsigned int count = 0;
    char** paths = nullptr;
};

struct Image
{
    void* data = nullptr;
    int width = 0;
    int height = 0;
    int mipmaps = 1;
    int format = 0;
};

inline constexpr int PIXELFORMAT_UNCOMPRESSED_R8G8B8A8 = 7;

// Placement of one glyph of a font; its pixels sit at recs[i] in the font's atlas texture.
struct GlyphInfo
{
    int value = 0;     // Unicode code point
    int offsetX = 0;   // pixels from the pen position to the glyph's left edge
    int offsetY = 0;   // pixels from the line top to the glyph's top edge
    int advanceX = 0;  // pixels the pen moves after this glyph
};

// A bitmap font: one atlas texture holding every glyph. Owned by whoever loaded it (UnloadFont).
struct Font
{
    int baseSize = 0;
    int glyphCount = 0;
    int glyphPadding = 0;
    Texture2D texture{};
    Rectangle* recs = nullptr;
    GlyphInfo* glyphs = nullptr;
};

// One line of text in a face at an exact size (DrawTextRun). A turned run rotates about `pivot`.
struct TextRun
{
    int face = 0;         // FONT_FACE_REGULAR, FONT_FACE_BOLD or a LoadFontFace id
    float size = 16.0f;   // pixels to the em, as an editor's pixel size
    bool italic = false;  // slanted by the font engine
    bool kerning = false; // the face's kerning pairs move the glyphs
    float spacing = 0.0f; // extra pixels after each glyph
    float rotation = 0.0f; // degrees, clockwise
    Vector2 pivot{};
    Rectangle clip{};      // upright text shows only inside it; none when it has no width
};

struct TextRunMetrics
{
    float ascent = 0.0f;     // line top to baseline, pixels
    float descent = 0.0f;    // baseline to the lowest descender, pixels
    float lineHeight = 0.0f; // one line's top to the next
};

// 2D camera: world point `target` appears at screen point `offset`, rotated (degrees) and zoomed around it.
struct Camera2D
{
    Vector2 offset{};
    Vector2 target{};
    float rotation = 0.0f;
    float zoom = 1.0f;
};

// raylib's keyboard key codes (GLFW values).
enum KeyboardKey
{
    KEY_NULL = 0,
    KEY_APOSTROPHE = 39,
    KEY_COMMA = 44,
    KEY_MINUS = 45,
    KEY_PERIOD = 46,
    KEY_SLASH = 47,
    KEY_ZERO = 48,
    KEY_ONE = 49,
    KEY_TWO = 50,
    KEY_THREE = 51,
    KEY_FOUR = 52,
    KEY_FIVE = 53,
    KEY_SIX = 54,
    KEY_SEVEN = 55,
    KEY_EIGHT = 56,
    KEY_NINE = 57,
    KEY_SEMICOLON = 59,
    KEY_EQUAL = 61,
    KEY_A = 65,
    KEY_B = 66,
    KEY_C = 67,
    KEY_D = 68,
    KEY_E = 69,
    KEY_F = 70,
    KEY_G = 71,
    KEY_H = 72,
    KEY_I = 73,
    KEY_J = 74,
    KEY_K = 75,
    KEY_L = 76,
    KEY_M = 77,
    KEY_N = 78,
    KEY_O = 79,
    KEY_P = 80,
    KEY_Q = 81,
    KEY_R = 82,
    KEY_S = 83,
    KEY_T = 84,
    KEY_U = 85,
    KEY_V = 86,
    KEY_W = 87,
    KEY_X = 88,
    KEY_Y = 89,
    KEY_Z = 90,
    KEY_LEFT_BRACKET = 91,
    KEY_BACKSLASH = 92,
    KEY_RIGHT_BRACKET = 93,
    KEY_GRAVE = 96,
    KEY_SPACE = 32,
    KEY_ESCAPE = 256,
    KEY_ENTER = 257,
    KEY_TAB = 258,
    KEY_BACKSPACE = 259,
    KEY_INSERT = 260,
    KEY_DELETE = 261,
    KEY_RIGHT = 262,
    KEY_LEFT = 263,
    KEY_DOWN = 264,
    KEY_UP = 265,
    KEY_PAGE_UP = 266,
    KEY_PAGE_DOWN = 267,
    KEY_HOME = 268,
    KEY_END = 269,
    KEY_F1 = 290,
    KEY_F2 = 291,
    KEY_F3 = 292,
    KEY_F4 = 293,
    KEY_F5 = 294,
    KEY_F6 = 295,
    KEY_F7 = 296,
    KEY_F8 = 297,
    KEY_F9 = 298,
    KEY_F10 = 299,
    KEY_F11 = 300,
    KEY_F12 = 301,
    KEY_LEFT_SHIFT = 340,
    KEY_LEFT_CONTROL = 341,
    KEY_LEFT_ALT = 342,
    KEY_LEFT_SUPER = 343,
    KEY_RIGHT_SHIFT = 344,
    KEY_RIGHT_CONTROL = 345,
    KEY_RIGHT_ALT = 346,
    KEY_RIGHT_SUPER = 347,
};

enum MouseButton
{
    MOUSE_BUTTON_LEFT = 0,
    MOUSE_BUTTON_RIGHT = 1,
    MOUSE_BUTTON_MIDDLE = 2,
};

// raylib's window flags (the ones this layer honours).
enum ConfigFlags
{
    FLAG_WINDOW_RESIZABLE = 0x00000004,
    FLAG_BORDERLESS_WINDOWED_MODE = 0x00008000,
};

// raylib's gamepad buttons: the left face is the d-pad, the right face the four action buttons (south is DOWN),
// TRIGGER_1 the shoulders and TRIGGER_2 the analogue triggers read as buttons.
enum GamepadButton
{
    GAMEPAD_BUTTON_UNKNOWN = 0,
    GAMEPAD_BUTTON_LEFT_FACE_UP = 1,
    GAMEPAD_BUTTON_LEFT_FACE_RIGHT = 2,
    GAMEPAD_BUTTON_LEFT_FACE_DOWN = 3,
    GAMEPAD_BUTTON_LEFT_FACE_LEFT = 4,
    GAMEPAD_BUTTON_RIGHT_FACE_UP = 5,
    GAMEPAD_BUTTON_RIGHT_FACE_RIGHT = 6,
    GAMEPAD_BUTTON_RIGHT_FACE_DOWN = 7,
    GAMEPAD_BUTTON_RIGHT_FACE_LEFT = 8,
    GAMEPAD_BUTTON_LEFT_TRIGGER_1 = 9,
    GAMEPAD_BUTTON_LEFT_TRIGGER_2 = 10,
    GAMEPAD_BUTTON_RIGHT_TRIGGER_1 = 11,
    GAMEPAD_BUTTON_RIGHT_TRIGGER_2 = 12,
    GAMEPAD_BUTTON_MIDDLE_LEFT = 13,
    GAMEPAD_BUTTON_MIDDLE = 14,
    GAMEPAD_BUTTON_MIDDLE_RIGHT = 15,
    GAMEPAD_BUTTON_LEFT_THUMB = 16,
    GAMEPAD_BUTTON_RIGHT_THUMB = 17,
};

// raylib's gamepad axes: sticks read -1..1 with +x right and +y down; triggers 0 (released) to 1.
enum GamepadAxis
{
    GAMEPAD_AXIS_LEFT_X = 0,
    GAMEPAD_AXIS_LEFT_Y = 1,
    GAMEPAD_AXIS_RIGHT_X = 2,
    GAMEPAD_AXIS_RIGHT_Y = 3,
    GAMEPAD_AXIS_LEFT_TRIGGER = 4,
    GAMEPAD_AXIS_RIGHT_TRIGGER = 5,
};

// raylib's named colours.
inline constexpr Color LIGHTGRAY{200, 200, 200, 255};
inline constexpr Color GRAY{130, 130, 130, 255};
inline constexpr Color DARKGRAY{80, 80, 80, 255};
inline constexpr Color YELLOW{253, 249, 0, 255};
inline constexpr Color GOLD{255, 203, 0, 255};
inline constexpr Color ORANGE{255, 161, 0, 255};
inline constexpr Color PINK{255, 109, 194, 255};
inline constexpr Color RED{230, 41, 55, 255};
inline constexpr Color MAROON{190, 33, 55, 255};
inline constexpr Color GREEN{0, 228, 48, 255};
inline constexpr Color LIME{0, 158, 47, 255};
inline constexpr Color DARKGREEN{0, 117, 44, 255};
inline constexpr Color SKYBLUE{102, 191, 255, 255};
inline constexpr Color BLUE{0, 121, 241, 255};
inline constexpr Color DARKBLUE{0, 82, 172, 255};
inline constexpr Color PURPLE{200, 122, 255, 255};
inline constexpr Color VIOLET{135, 60, 190, 255};
inline constexpr Color DARKPURPLE{112, 31, 126, 255};
inline constexpr Color BEIGE{211, 176, 131, 255};
inline constexpr Color BROWN{127, 106, 79, 255};
inline constexpr Color DARKBROWN{76, 63, 47, 255};
inline constexpr Color WHITE{255, 255, 255, 255};
inline constexpr Color BLACK{0, 0, 0, 255};
inline constexpr Color BLANK{0, 0, 0, 0};
inline constexpr Color MAGENTA{255, 0, 255, 255};
inline constexpr Color RAYWHITE{245, 245, 245, 255};
