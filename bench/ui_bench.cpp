// ui_bench.cpp: the cost of drawing widgets headless: the game's button with its Cyrillic caption, a button with an
// icon and a hovered tooltip, and a label whose text is too long for it (the glyph-clipping path).
// Run from the build folder, so that assets/fonts/DejaVuSans.ttf resolves; otherwise the Debian copy is used.
#include "platform/core.h"
#include "platform/gui.h"
#include "ui/gui_russian_font.h"
#include "ui/ui_button.h"
#include "ui/ui_label.h"

#include <benchmark/benchmark.h>
#include <string>

namespace
{
constexpr int kDrawsPerFrame = 500; // presenting a frame now and then keeps the renderer's queue small

class HeadlessGui
{
  public:
    HeadlessGui()
    {
        SetHeadlessMode(true);
        InitWindow(1200, 800, "ui bench");
        fontLoaded_ = InitGuiRussianFont("assets/fonts/DejaVuSans.ttf", 20) ||
                      InitGuiRussianFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 20);
        BeginDrawing();
    }
    ~HeadlessGui()
    {
        EndDrawing();
        ShutdownGuiRussianFont();
        CloseWindow();
    }
    bool FontLoaded() const
    {
        return fontLoaded_;
    }

  private:
    bool fontLoaded_ = false;
};

HeadlessGui& Gui()
{
    static HeadlessGui gui;
    return gui;
}

void DrawRepeatedly(benchmark::State& state, UiElement& widget)
{
    if (!Gui().FontLoaded()) state.SkipWithError("the Cyrillic GUI font could not be loaded");
    int draws = 0;
    for (auto _ : state)
    {
        widget.Draw();
        if (++draws % kDrawsPerFrame != 0) continue;
        state.PauseTiming();
        EndDrawing();
        BeginDrawing();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_GameButton(benchmark::State& state)
{
    UiButton button(10, 10, 100, 20, "Кнопка", [] {});
    DrawRepeatedly(state, button);
}
BENCHMARK(BM_GameButton);

void BM_ButtonWithIconAndTooltip(benchmark::State& state)
{
    UiButton button(10, 10, 200, 30, "Сохранить", [] {});
    button.SetIcon(6, false);
    button.SetTooltip("Save the game");
    Gui();
    InjectMouseMove({50, 20});
    PollInputEvents();
    DrawRepeatedly(state, button);
    InjectMouseMove({-100, -100});
    PollInputEvents();
}
BENCHMARK(BM_ButtonWithIconAndTooltip);

void BM_LabelClippedText(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < state.range(0); ++i) text += "ж";
    UiLabel label(10, 10, 100, 20, text);
    DrawRepeatedly(state, label);
}
BENCHMARK(BM_LabelClippedText)->Arg(16)->Arg(64)->Arg(256);
} // namespace
