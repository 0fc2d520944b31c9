// default_font.cpp: the default Font value, made when the window opens. It is a small ASCII atlas of DejaVu Sans Bold
// at the classic 10 pixels for code that reads a Font's glyphs; text.cpp draws text in it from sized faces instead,
// at the size asked for.
#include "platform/core.h"
#include "platform/sdl_context.h"

namespace
{

constexpr int kDefaultFontSize = 10;
constexpr int kAsciiGlyphs = 95;

Font& GetDefaultFontStorage()
{
    static Font font;
    return font;
}

} // namespace

namespace platform_detail
{

void LoadDefaultFont()
{
    GetDefaultFontStorage() = LoadFontFromFace(kDefaultFontFace, kDefaultFontSize, nullptr, kAsciiGlyphs);
}

void UnloadDefaultFont()
{
    Font& font = GetDefaultFontStorage();
    UnloadTexture(font.texture);
    delete[] font.recs;
    delete[] font.glyphs;
    font = Font{};
}

bool IsDefaultFont(const Font& font)
{
    return font.recs != nullptr && font.recs == GetDefaultFontStorage().recs;
}

} // namespace platform_detail

Font GetFontDefault()
{
    return GetDefaultFontStorage();
}
