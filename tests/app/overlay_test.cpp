// overlay_test.cpp: the screen-space text keeps clear of the GUI button, the frame counter and the F3 graph at every
// window size, reads over any background, and the red reload line always shows its reason whole.
#include "app/frame_time_graph.h"
#include "app/live_reload.h"
#include "app/overlay.h"
#include "platform/core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

class Overlay : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SetHeadlessMode(true);
        InitWindow(640, 400, "overlay tests");
        ASSERT_TRUE(IsWindowReady());
    }
    void TearDown() override
    {
        CloseWindow();
    }
};

bool Overlaps(Rectangle a, Rectangle b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool Inside(Rectangle inner, Vector2 screen)
{
    return inner.x >= 0.0f && inner.y >= 0.0f && inner.x + inner.width <= screen.x &&
           inner.y + inner.height <= screen.y;
}

// The overlay's lines with a map loaded from deep in the home folder.
std::vector<OverlayLine> LinesWithLongestMapLine()
{
    std::vector<OverlayLine> lines = BuildOverlayLines(nullptr, true);
    lines.push_back({"Loaded map: ~/projects/games/gloamreach/build-release/assets/maps/map.tmx", 20, WHITE, 12});
    lines.push_back({"Map tiles: 40x30 | layers: 7 | tilesets: 3", 20, WHITE});
    return lines;
}

Rectangle Bounds(const PlacedLine& line)
{
    return MeasureOverlay({line});
}

std::string WithoutSpaces(std::string text)
{
    std::erase(text, ' ');
    return text;
}

} // namespace

// The button covered the top half of "WASD move", at 640 x 400 the F3 graph covered the overlay's lines, the overlay
// lay over the player's head and a two-line reload notice covered the bottom of the graph.
TEST_F(Overlay, PiecesStayApartAtEveryWindowSize)
{
    const std::vector<OverlayLine> lines = LinesWithLongestMapLine();
    const std::string twoLineNotice = "Reload failed: assets/audio/bgm_dog_world.ogg: cut short: its Ogg stream does "
                                      "not reach its last page";
    for (const Vector2 screen : {Vector2{640, 400}, Vector2{800, 600}, Vector2{1200, 800}, Vector2{1920, 1080},
                                 Vector2{3840, 2160}})
    {
        const HudLayout layout = LayOutHud(screen, lines, true);
        const Vector2 graphSize = FrameTimeGraphSize();
        const Rectangle graph{layout.frameGraph.x, layout.frameGraph.y, graphSize.x, graphSize.y};
        const Rectangle player = PlayerFigureBounds(screen);
        const std::string at = std::to_string(int(screen.x)) + " x " + std::to_string(int(screen.y));
        for (const PlacedLine& line : layout.overlay)
        {
            const Rectangle bounds = Bounds(line);
            EXPECT_FALSE(Overlaps(bounds, kGuiButtonBounds)) << at << ": " << line.text;
            EXPECT_FALSE(Overlaps(bounds, graph)) << at << ": " << line.text;
            EXPECT_FALSE(Overlaps(bounds, layout.frameCounter)) << at << ": " << line.text;
            EXPECT_FALSE(Overlaps(bounds, player)) << at << ": " << line.text;
            EXPECT_TRUE(Inside(bounds, screen)) << at << ": " << line.text;
        }
        EXPECT_FALSE(Overlaps(graph, layout.frameCounter)) << at;
        EXPECT_FALSE(Overlaps(graph, kGuiButtonBounds)) << at;
        EXPECT_FALSE(Overlaps(graph, player)) << at;
        EXPECT_TRUE(Inside(graph, screen)) << at;
        ASSERT_EQ(ReloadNoticeLines(twoLineNotice, 640).size(), 2u);
        EXPECT_LE(graph.y + graph.height, screen.y - ReloadNoticeHeight(twoLineNotice, int(screen.x))) << at;
    }
}

// At 640 x 400 the lines level with the player keep to its left: the long ones wrap at spaces and lose nothing, the
// map's path loses folders from its middle and keeps its name. Where there is room it shows whole, and a path too
// long even for a wide window keeps its first folder and its nearest ones.
TEST_F(Overlay, LinesBesideThePlayerWrapOrShortenTheirPath)
{
    const std::vector<OverlayLine> lines = LinesWithLongestMapLine();
    const HudLayout layout = LayOutHud({640, 400}, lines, true);
    std::string shown;
    std::string mapLine;
    for (const PlacedLine& line : layout.overlay)
    {
        if (line.text.starts_with("Loaded map: "))
            mapLine = line.text;
        else
            shown += line.text;
    }
    std::string expected;
    for (const OverlayLine& line : lines)
        if (!line.text.starts_with("Loaded map: ")) expected += line.text;
    EXPECT_EQ(WithoutSpaces(shown), WithoutSpaces(expected));
    EXPECT_GT(layout.overlay.size(), lines.size()) << "some line wrapped";
    EXPECT_TRUE(mapLine.starts_with("Loaded map: ")) << mapLine;
    EXPECT_NE(mapLine.find(".../"), std::string::npos) << mapLine;
    EXPECT_TRUE(mapLine.ends_with("/map.tmx")) << mapLine;

    const HudLayout wide = LayOutHud({1920, 1080}, lines, true);
    ASSERT_EQ(wide.overlay.size(), lines.size()) << "nothing wraps where there is room";
    EXPECT_EQ(wide.overlay[4].text, lines[4].text) << "the whole path where there is room";

    std::vector<OverlayLine> deep = lines;
    deep[4].text = "Loaded map: ~/" + std::string(20, 'a') + "/" + std::string(30, 'b') + "/" + std::string(40, 'c') +
                   "/assets/maps/map.tmx";
    const HudLayout deepLayout = LayOutHud({800, 600}, deep, true);
    ASSERT_EQ(deepLayout.overlay.size(), lines.size());
    EXPECT_EQ(deepLayout.overlay[4].text, "Loaded map: ~/.../assets/maps/map.tmx");
}

// Over white and over dark ground alike, every line's text stands out from the pixels right around it.
TEST_F(Overlay, LinesReadOverLightAndDarkBackgrounds)
{
    const std::vector<PlacedLine> lines = LayOutHud({640, 400}, LinesWithLongestMapLine(), true).overlay;
    for (const Color ground : {WHITE, Color{200, 200, 200, 255}, Color{60, 140, 60, 255}, BLACK})
    {
        BeginDrawing();
        ClearBackground(ground);
        DrawOverlay(lines);
        EndDrawing();
        const Image screen = LoadImageFromScreen();
        for (const PlacedLine& line : lines)
        {
            int brightest = 0;
            int darkest = 255;
            const int width = MeasureText(line.text.c_str(), line.fontSize);
            for (int y = int(line.position.y); y < int(line.position.y) + line.fontSize; ++y)
                for (int x = int(line.position.x); x < int(line.position.x) + width; ++x)
                {
                    const Color c = GetImageColor(screen, x, y);
                    const int luma = (c.r * 3 + c.g * 6 + c.b) / 10;
                    brightest = std::max(brightest, luma);
                    darkest = std::min(darkest, luma);
                }
            EXPECT_GE(brightest - darkest, 120) << '"' << line.text << "\" over " << int(ground.r) << ","
                                                << int(ground.g) << "," << int(ground.b);
        }
        UnloadImage(screen);
    }
}

// At 640 pixels only "Reload failed: assets/maps/terrain.tsx: <tileset name="terrai" showed: the notice wraps onto
// as many lines as it needs, each within the window, and nothing of it is lost.
TEST_F(Overlay, TheReloadNoticeWrapsAndShowsItsReasonWhole)
{
    const std::string notices[] = {
        "Reload failed: assets/maps/terrain.tsx: <tileset name=\"terrain\"> at line 3: malformed XML at byte 118: "
        "unexpected end of data, the element was never closed",
        "Reload failed: /home/someone/projects/with/a/very/deep/folder/structure/that/goes/on/and/on/maps/terrain.tsx:"
        " the file is missing",
    };
    for (const std::string& notice : notices)
    {
        for (const int width : {640, 1200})
        {
            const std::vector<std::string> lines = ReloadNoticeLines(notice, width);
            std::string joined;
            for (const std::string& line : lines)
            {
                EXPECT_LE(MeasureText(line.c_str(), 20), width - 20) << line;
                joined += line;
            }
            std::string squeezed;
            for (const char c : notice)
                if (c != ' ') squeezed += c;
            std::erase(joined, ' ');
            EXPECT_EQ(joined, squeezed) << "at " << width;
            if (width == 640)
            {
                EXPECT_GT(lines.size(), 1u);
            }
        }
    }
}
