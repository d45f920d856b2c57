// One frame of the 240 x 320 screen presented in the desktop window, zoomed
// x2 and at the largest zoom the main window allows. The window opens on
// the display SDL finds: under X (xvfb-run for a virtual one) the time
// includes handing the frame to the server; with SDL_VIDEODRIVER=dummy the
// frame goes nowhere and only the scaling copy is timed. CPU time is that of
// every thread of this process (a 3D driver draws on threads of its own).
//   xvfb-run -a -s "-screen 0 800x900x24" build/bin/qv_bench --benchmark_filter=Present
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "bench/native/patterned_bitmap.h"
#include "host/main_window.h"
#include "platform/sdl_window.h"

namespace {

constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 320;

int largest_zoom() {
  return std::min(quorvin::MainWindow::kMaxClientSide / kScreenWidth,
                  quorvin::MainWindow::kMaxClientSide / kScreenHeight);
}

// Argument 0 stands for the largest zoom.
void BM_PresentZoomedFrame(benchmark::State& state) {
  int zoom = state.range(0) > 0 ? int(state.range(0)) : largest_zoom();
  int width = kScreenWidth * zoom, height = kScreenHeight * zoom;
  std::string error;
  std::unique_ptr<SdlWindow> window = SdlWindow::create("Quorvin bench", 0, 0, width, height, error);
  if (!window) {
    state.SkipWithError(error.c_str());
    return;
  }
  SkBitmap picture = makeBitmap(kScreenWidth, kScreenHeight);
  const auto* pixels = static_cast<const uint32_t*>(picture.getPixels());
  // The first frame makes the window's surface.
  window->present(pixels, kScreenWidth, kScreenHeight, int(picture.rowBytes()), width, height);
  for (auto _ : state)
    window->present(pixels, kScreenWidth, kScreenHeight, int(picture.rowBytes()), width, height);
  state.counters["zoom"] = zoom;
}

BENCHMARK(BM_PresentZoomedFrame)->Arg(2)->Arg(0)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
