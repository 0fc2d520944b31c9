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

std::vector<OverlayLine> LinesWithLongestMapLine()
{
    std::vector<OverlayLine> lines = BuildOverlayLines(nullptr, true);
    lines.push_back({"Loaded map: assets/maps/map.tmx", 20, WHITE});
    lines.push_back({"Map tiles: 40x30 | layers: 7 | tilesets: 3", 20, WHITE});
    return lines;
}

} // namespace

// The button covered the top half of "WASD move", and at 640 x 400 the F3 graph covered the overlay's lines.
TEST_F(Overlay, PiecesStayApartAtEveryWindowSize)
{
    const std::vector<OverlayLine> lines = LinesWithLongestMapLine();
    for (const Vector2 screen : {Vector2{640, 400}, Vector2{800, 600}, Vector2{1200, 800}, Vector2{1920, 1080},
                                 Vector2{3840, 2160}})
    {
        const HudLayout layout = LayOutHud(screen, lines, true);
        const Rectangle overlay = MeasureOverlay(lines, layout.overlay);
        const Vector2 graphSize = FrameTimeGraphSize();
        const Rectangle graph{layout.frameGraph.x, layout.frameGraph.y, graphSize.x, graphSize.y};
        const std::string at = std::to_string(int(screen.x)) + " x " + std::to_string(int(screen.y));
        EXPECT_FALSE(Overlaps(overlay, kGuiButtonBounds)) << at;
        EXPECT_FALSE(Overlaps(overlay, graph)) << at;
        EXPECT_FALSE(Overlaps(overlay, layout.frameCounter)) << at;
        EXPECT_FALSE(Overlaps(graph, layout.frameCounter)) << at;
        EXPECT_FALSE(Overlaps(graph, kGuiButtonBounds)) << at;
        EXPECT_TRUE(Inside(overlay, screen)) << at;
        EXPECT_TRUE(Inside(graph, screen)) << at;
    }
}

// Over white and over dark ground alike, every line's text stands out from the pixels right around it.
TEST_F(Overlay, LinesReadOverLightAndDarkBackgrounds)
{
    const std::vector<OverlayLine> lines = LinesWithLongestMapLine();
    for (const Color ground : {WHITE, Color{200, 200, 200, 255}, Color{60, 140, 60, 255}, BLACK})
    {
        BeginDrawing();
        ClearBackground(ground);
        DrawOverlay(lines, {20.0f, 40.0f});
        EndDrawing();
        const Image screen = LoadImageFromScreen();
        Vector2 at{20.0f, 40.0f};
        for (const OverlayLine& line : lines)
        {
            int brightest = 0;
            int darkest = 255;
            const int width = MeasureText(line.text.c_str(), line.fontSize);
            for (int y = int(at.y); y < int(at.y) + line.fontSize; ++y)
                for (int x = int(at.x); x < int(at.x) + width; ++x)
                {
                    const Color c = GetImageColor(screen, x, y);
                    const int luma = (c.r * 3 + c.g * 6 + c.b) / 10;
                    brightest = std::max(brightest, luma);
                    darkest = std::min(darkest, luma);
                }
            EXPECT_GE(brightest - darkest, 120) << '"' << line.text << "\" over " << int(ground.r) << ","
                                                << int(ground.g) << "," << int(ground.b);
            at.y += float(line.fontSize) + 6.0f;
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
