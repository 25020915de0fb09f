// Drawing the whole board, as happens for every scroll event while a thumb is dragged, against the
// floor of one plain fill of an image of the same size, at Actual Size and zoomed to show the whole
// song. Each figure carries "x_floor", its ratio to that floor.

#include "board/board_surface.h"
#include "board/row_labels.h"
#include "board/view_model.h"
#include "busy_board.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <ctime>
#include <vector>

namespace tolvane {
namespace {

constexpr BoardSize Sizes[] = {FullHdBoard, UltraHdBoard, FullHdWholeSong, UltraHdWholeSong};

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The CPU time of one plain fill of an image of `width` x `height` pixels, in seconds: the same
// clock as the benchmark's own figures.
double FloorSeconds(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    constexpr int rounds = 300;
    image.fill(0u); // first touch of the pages is not part of a fill
    const double start = ThreadSeconds();
    for (int i = 0; i < rounds; ++i) {
        image.fill(0xFFFFFFFFu - static_cast<unsigned>(i & 1));
        benchmark::DoNotOptimize(image.constBits());
    }
    return (ThreadSeconds() - start) / rounds;
}

void DrawBoardBench(benchmark::State& state) {
    const BoardSize& size = Sizes[state.range(0)];
    const bool selection = state.range(1) != 0;
    const bool useAlpha = state.range(2) != 0;
    const ViewModel view = ViewOf(size);
    const Song song = BusySong(view);
    const std::vector<bool> rowIsSharp = RowLabels{}.FillSideBar(view).RowIsSharp;
    BoardMarks marks;
    marks.InsertPos = view.FirstStep();
    if (selection) {
        marks.SelStart = view.FirstStep();
        marks.SelEnd = view.LastStep();
    }
    BoardSurface surface;
    surface.Resize(view.W(), view.H());
    const double floor = FloorSeconds(surface.MusicBox().width(), surface.MusicBox().height());

    const double start = ThreadSeconds();
    for (auto _ : state) {
        surface.DrawBoard(song, view, rowIsSharp, marks, useAlpha);
        benchmark::DoNotOptimize(surface.MusicBox().constBits());
    }
    const double perDraw = (ThreadSeconds() - start) / static_cast<double>(state.iterations());

    state.SetLabel(std::string(size.name) + (selection ? ", whole-view selection" : "") +
                   (useAlpha ? ", blended" : ", hatched"));
    state.counters["floor_us"] = floor * 1e6;
    state.counters["x_floor"] = perDraw / floor;
}

// The first paint after the board rested: the image made again (its pages new to the process)
// and drawn, hatched marker, at Actual Size.
void DrawAfterRestBench(benchmark::State& state) {
    const BoardSize& size = Sizes[state.range(0)];
    const ViewModel view = ViewOf(size);
    const Song song = BusySong(view);
    const std::vector<bool> rowIsSharp = RowLabels{}.FillSideBar(view).RowIsSharp;
    BoardMarks marks;
    marks.InsertPos = view.FirstStep();
    BoardSurface surface;
    surface.Resize(view.W(), view.H());
    const double floor = FloorSeconds(surface.MusicBox().width(), surface.MusicBox().height());
    const double start = ThreadSeconds();
    for (auto _ : state) {
        surface.Release();
        surface.DrawBoard(song, view, rowIsSharp, marks, false);
        benchmark::DoNotOptimize(surface.MusicBox().constBits());
    }
    const double perDraw = (ThreadSeconds() - start) / static_cast<double>(state.iterations());
    state.SetLabel(std::string(size.name) + ", after a rest");
    state.counters["floor_us"] = floor * 1e6;
    state.counters["x_floor"] = perDraw / floor;
}

void PlainFillBench(benchmark::State& state) {
    const BoardSize& size = Sizes[state.range(0)];
    const ViewModel view = ViewOf(size);
    QImage image(view.W(), view.H(), QImage::Format_RGB32);
    unsigned colour = 0xFFFFFFFFu;
    for (auto _ : state) {
        image.fill(colour ^= 1u);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(size.name);
}

BENCHMARK(DrawBoardBench)
    ->ArgNames({"size", "selection", "alpha"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawAfterRestBench)->ArgName("size")->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainFillBench)->ArgName("size")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tolvane

BENCHMARK_MAIN();
