// font_faces.cpp: the table of TrueType faces (compiled-in DejaVu Sans, then files loaded while the game runs),
// opening a face at a size, and finding a face by family name among the machine's fonts.
#include "platform/font_faces.h"

#include "platform/core.h"
#include "platform/embedded_fonts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace
{

constexpr std::size_t kMaxLoadedFaces = 32;             // files; a map naming more families reuses DejaVu
constexpr std::uintmax_t kMaxFontFileBytes = 64u << 20; // larger files are not fonts a game draws text with
constexpr int kReferenceEm = 1000;                      // size at which a face's line height per em is measured
constexpr const char* kFontFolders[] = {"assets/fonts", "/usr/share/fonts", "/usr/local/share/fonts"};

// One font file kept in memory: `path` is what LoadFontFace compares to give a repeated path its
// existing face number, and `linePerEm` is filled by EmForLineHeight on first use.
struct LoadedFace
{
    std::string path;
    std::vector<unsigned char> bytes; // SDL_ttf reads the face from here at every size
    float linePerEm = 0.0f;           // (ascent + descent) / em; 0 until measured
};

// Loaded file i is face FONT_FACE_BOLD + 1 + i, so `loaded` is only appended to, apart from a
// just-added entry dropped in LoadFontFace before its number is returned; `family` caches misses
// too, mapped to the compiled-in face, so a family is searched for on disk once.
struct FaceTable
{
    std::vector<LoadedFace> loaded;    // face FONT_FACE_BOLD + 1 + i
    std::map<std::string, int> family; // "family|bold" to face
    float linePerEm[2] = {0.0f, 0.0f}; // the compiled-in faces
};

// Built on first use and kept for the program's life; ForgetFontFaces resets it by assigning a
// fresh table.
FaceTable& Faces()
{
    static FaceTable table;
    return table;
}

// An empty span, for a number below the compiled-in faces or past the loaded list, is what
// OpenFace treats as an unknown face.
std::span<const unsigned char> FaceBytes(int face)
{
    if (face == FONT_FACE_REGULAR) return platform_detail::DejaVuSansTtf();
    if (face == FONT_FACE_BOLD) return platform_detail::DejaVuSansBoldTtf();
    const FaceTable& table = Faces();
    const auto index = static_cast<std::size_t>(face - FONT_FACE_BOLD - 1);
    if (face <= FONT_FACE_BOLD || index >= table.loaded.size()) return {};
    return table.loaded[index].bytes;
}

// Returns a reference so EmForLineHeight can store the measured ratio in place; a loaded face
// number must be in range, since it is not checked here.
float& LinePerEm(int face)
{
    FaceTable& table = Faces();
    if (face <= FONT_FACE_BOLD) return table.linePerEm[face == FONT_FACE_BOLD ? 1 : 0];
    return table.loaded[static_cast<std::size_t>(face - FONT_FACE_BOLD - 1)].linePerEm;
}

// Drops spaces, hyphens and underscores and lower-cases, so "Liberation Serif" and
// "liberation_serif" both become "liberationserif"; the unsigned char cast keeps std::tolower
// defined for bytes above 127.
std::string Squeezed(std::string_view text)
{
    std::string out;
    for (const char c : text)
        if (c != ' ' && c != '-' && c != '_') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// An empty name, which a null family also becomes, and the generic sans names go straight to the
// compiled-in faces without touching the disk.
bool IsBuiltInFamily(const std::string& squeezed)
{
    return squeezed.empty() || squeezed == "dejavusans" || squeezed == "sansserif" || squeezed == "sans";
}

// A font file named for the family ("Liberation Serif" bold: LiberationSerif-Bold.ttf), as Debian names them.
bool NamesFamily(const std::filesystem::path& file, const std::string& family, bool bold)
{
    // The extension is squeezed as well, so ".TTF" and ".OTF" match.
    const std::string extension = Squeezed(file.extension().string());
    if (extension != ".ttf" && extension != ".otf") return false;
    const std::string stem = Squeezed(file.stem().string());
    // Bold accepts only the "bold" suffix; regular accepts the bare family or a "regular", "book"
    // or "roman" suffix, so "LiberationSerif-Regular.ttf" matches family "liberationserif".
    if (bold) return stem == family + "bold";
    return stem == family || stem == family + "regular" || stem == family + "book" || stem == family + "roman";
}

// Walks the folders in order and returns the first matching file in directory iteration order, or
// an empty string when none matches.
std::string FindFamilyFile(const std::string& family, bool bold)
{
    namespace fs = std::filesystem;
    for (const char* folder : kFontFolders)
    {
        std::error_code error;
        // The error_code forms never throw; a folder that does not exist sets `error`, so its loop
        // body never runs and the next folder is tried.
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error))
        {
            if (it->is_regular_file(error) && NamesFamily(it->path(), family, bold)) return it->path().string();
        }
    }
    return {};
}

} // namespace

namespace platform_detail
{

bool EnsureTtf()
{
    // TTF_Init runs only while SDL_ttf is not yet initialised, so repeated calls do not stack init
    // counts.
    return TTF_WasInit() > 0 || TTF_Init() == 0;
}

TtfFontPtr OpenFace(int face, int emPixels)
{
    const std::span<const unsigned char> bytes = FaceBytes(face);
    if (bytes.empty() || emPixels <= 0 || !EnsureTtf()) return nullptr;
    // The RWops reads the face's bytes in place, so they must outlive the font; the 1 hands the
    // RWops to SDL_ttf to close with the font. The cast to int holds because files are capped at
    // kMaxFontFileBytes.
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    return TtfFontPtr(TTF_OpenFontRW(source, 1, emPixels));
}

// Measures once at 1000 px: a height of 1164 gives 1.164 per em, so a 20 px line asks for
// lround(20 / 1.164) = 17 px to the em. A face that cannot open gives 1.0, making the em equal the
// line height; the result is at least 1.
int EmForLineHeight(int face, float lineHeight)
{
    float& linePerEm = LinePerEm(face);
    if (linePerEm == 0.0f)
    {
        const TtfFontPtr reference = OpenFace(face, kReferenceEm);
        linePerEm = reference ? static_cast<float>(TTF_FontHeight(reference.get())) / kReferenceEm : 1.0f;
    }
    return std::max(1, static_cast<int>(std::lround(lineHeight / linePerEm)));
}

void ForgetFontFaces()
{
    // Clears the loaded bytes, family look-ups and both measured ratios; face numbers handed out
    // before then no longer name a face.
    Faces() = FaceTable{};
}

} // namespace platform_detail

int LoadFontFace(const char* fileName)
{
    namespace fs = std::filesystem;
    if (fileName == nullptr) return -1;
    FaceTable& table = Faces();
    // Paths are compared as text, so the same file under two spellings is loaded twice; this runs
    // before the table-size limit, so a known path is still found when the table is full.
    for (std::size_t i = 0; i < table.loaded.size(); ++i)
        if (table.loaded[i].path == fileName) return FONT_FACE_BOLD + 1 + static_cast<int>(i);
    std::error_code error;
    const std::uintmax_t size = fs::file_size(fileName, error);
    if (error || !fs::is_regular_file(fileName, error) || size > kMaxFontFileBytes) return -1;
    if (table.loaded.size() >= kMaxLoadedFaces) return -1;
    std::ifstream in(fileName, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A stream that failed to open has failbit without eofbit, so it returns -1 here.
    if (!in.good() && !in.eof()) return -1;
    // The entry goes in before the test open because OpenFace finds a face's bytes through the
    // table; FONT_FACE_BOLD plus the new size equals FONT_FACE_BOLD + 1 + its index.
    table.loaded.push_back({fileName, std::move(bytes), 0.0f});
    const int face = FONT_FACE_BOLD + static_cast<int>(table.loaded.size());
    if (platform_detail::OpenFace(face, kReferenceEm) != nullptr) return face;
    // A file SDL_ttf cannot read is removed, so it takes no slot and gets no number.
    table.loaded.pop_back();
    return -1;
}

int FindFontFace(const char* family, bool bold)
{
    const int builtIn = bold ? FONT_FACE_BOLD : FONT_FACE_REGULAR;
    const std::string squeezed = Squeezed(family != nullptr ? family : "");
    if (IsBuiltInFamily(squeezed)) return builtIn;
    FaceTable& table = Faces();
    // The key keeps weights apart, e.g. "liberationserif|bold" and "liberationserif|regular".
    const std::string key = squeezed + (bold ? "|bold" : "|regular");
    if (const auto found = table.family.find(key); found != table.family.end()) return found->second;
    const std::string file = FindFamilyFile(squeezed, bold);
    // A file found for two spellings of a family goes through LoadFontFace, so both share one
    // face.
    const int loaded = file.empty() ? -1 : LoadFontFace(file.c_str());
    const int face = loaded >= 0 ? loaded : builtIn;
    table.family[key] = face;
    return face;
}
