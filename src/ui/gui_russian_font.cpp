// gui_russian_font.cpp: the GUI font's load, install and unload, and its glyph set.
#include "ui/gui_russian_font.h"

#include "platform/core.h"
#include "platform/gui.h"

#include <string>

namespace
{
constexpr int kFallbackSize = 24;

Font g_guiFont{};
bool g_isCustomGuiFontLoaded = false;

void AppendRange(std::vector<int>& codepoints, int first, int last)
{
    for (int codepoint = first; codepoint <= last; ++codepoint) codepoints.push_back(codepoint);
}

// A failed load may hand back the default font itself; that one is not ours to install as loaded or to unload.
bool IsOwnFont(const Font& font)
{
    return font.texture.id != 0 && font.texture.id != GetFontDefault().texture.id;
}
} // namespace

std::vector<int> BuildGuiCodepoints()
{
    std::vector<int> codepoints;
    codepoints.reserve(357);
    AppendRange(codepoints, 32, 126);
    AppendRange(codepoints, 0x0400, 0x04FF);
    codepoints.insert(codepoints.end(), {0x00AB, 0x00BB, 0x2013, 0x2014, 0x2026, 0x2116});
    return codepoints;
}

bool InitGuiRussianFont(std::string_view path, int size)
{
    if (g_isCustomGuiFontLoaded) return true;
    const int fontSize = size > 0 ? size : kFallbackSize;
    const std::vector<int> codepoints = BuildGuiCodepoints();
    const std::string file(path);
    if (!FileExists(file.c_str()))
    {
        GuiSetFont(GetFontDefault());
        return false;
    }
    const Font font = LoadFontEx(file.c_str(), fontSize, codepoints.data(), static_cast<int>(codepoints.size()));
    if (!IsOwnFont(font))
    {
        GuiSetFont(GetFontDefault());
        return false;
    }
    g_guiFont = font;
    GuiSetFont(g_guiFont);
    GuiSetStyle(DEFAULT, TEXT_SIZE, fontSize);
    g_isCustomGuiFontLoaded = true;
    return true;
}

void ShutdownGuiRussianFont()
{
    GuiSetFont(GetFontDefault()); // first, so the GUI never holds a font that is already unloaded
    if (!g_isCustomGuiFontLoaded) return;
    UnloadFont(g_guiFont);
    g_guiFont = Font{};
    g_isCustomGuiFontLoaded = false;
}
