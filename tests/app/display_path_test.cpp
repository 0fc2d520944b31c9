// How the overlay shows a path: the home folder as "~", and folders left out of the middle where the line is short.
#include "app/display_path.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <tuple>

namespace
{

// Ten pixels a letter, so widths read as letter counts.
float TenPerLetter(std::string_view text)
{
    // Each letter is ten pixels wide, so a limit of 10 * n pixels allows exactly n letters.
    return 10.0f * static_cast<float>(text.size());
}

} // namespace

TEST(DisplayPath, LeavesFoldersOutOfTheMiddleSoTheNameShows)
{
    const std::string deep = "~/projects/games/gloamreach/assets/maps/map.tmx"; // 47 letters
    // The limits are in letters. For example, at 42 letters only the first folder after ~ gives
    // way to "...", and one letter less drops the next folder too. The last case stays whole even
    // over its limit, because it has no middle folder to replace.
    const std::tuple<const char*, std::string, int, std::string> cases[] = {
        {"fits", deep, 47, deep},
        {"one folder out", deep, 42, "~/.../games/gloamreach/assets/maps/map.tmx"},
        {"two folders out", deep, 41, "~/.../gloamreach/assets/maps/map.tmx"},
        {"the two nearest folders", deep, 25, "~/.../assets/maps/map.tmx"},
        {"the nearest folder", deep, 18, "~/.../maps/map.tmx"},
        {"no folder fits", deep, 13, "~/.../map.tmx"},
        {"not even the first folder", deep, 12, ".../map.tmx"},
        {"absolute", "/srv/tiled/work/maps/dungeon.tmx", 24, "/.../maps/dungeon.tmx"},
        {"relative", "assets/maps/map.tmx", 18, "assets/.../map.tmx"},
        {"nothing to leave out", "maps/map.tmx", 5, "maps/map.tmx"},
    };
    for (const auto& [name, path, letters, shown] : cases)
        EXPECT_EQ(ShortenPathToWidth(path, 10.0f * letters, TenPerLetter), shown) << name;
}

TEST(DisplayPath, ShowsTheHomeFolderAsTilde)
{
    // HOME is saved first and then restored, or unset if it was unset, so the changed value does
    // not reach later tests in the process.
    const char* saved = std::getenv("HOME");
    const std::string home = saved != nullptr ? saved : "";
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(HomeRelativePath("/home/someone/maps/map.tmx"), "~/maps/map.tmx");
    // A sibling folder whose name merely begins with the home folder's path stays whole; only a
    // match that ends at a separator becomes ~.
    EXPECT_EQ(HomeRelativePath("/home/someone-else/map.tmx"), "/home/someone-else/map.tmx");
    EXPECT_EQ(HomeRelativePath("/srv/map.tmx"), "/srv/map.tmx");
    if (saved != nullptr)
        setenv("HOME", home.c_str(), 1);
    else
        unsetenv("HOME");
}
