// One frame of a long list in a scroll view: 1000 rows in a vertical stack
// inside a 240 x 320 window, moved by a drag step, laid out again (which
// puts the scrolled position back) and drawn into the window's bitmap.
#include <benchmark/benchmark.h>

#include "views/sk_scroll_view.h"
#include "views/sk_stack_layout.h"
#include "views/sk_window.h"

namespace {

void BM_ScrollLongListFrame(benchmark::State& state) {
  sk_sp<SkWindow> w(new SkWindow());
  w->setVisible(true);
  w->resizeBitmap(240, 320, 0);
  auto* list = new SkScrollView(SkView::kVisible);
  list->setSize(240, 320);
  w->addChildFront(list);
  list->unref();
  sk_sp<SkStackViewLayout> layout(new SkStackViewLayout());
  layout->setOrient(SkStackViewLayout::kVertical);
  list->suspendLayout();
  list->setLayout(layout.get(), false);
  const int rows = int(state.range(0));
  for (int i = 0; i < rows; ++i) {
    auto* row = new SkView(SkView::kVisible);
    row->setSize(240, 30);
    list->addChildFront(row);
    row->unref();
  }
  list->resumeLayout(true);
  w->update();
  int direction = -1;
  for (auto _ : state) {
    SkPoint offset = list->scrollOffset();
    if (offset.fY < -20000 || offset.fY > 0) direction = -direction;
    list->setScrollY(int32_t(offset.fY) + 7 * direction);
    list->performLayout();
    benchmark::DoNotOptimize(w->update());
  }
}
BENCHMARK(BM_ScrollLongListFrame)->Arg(1000);

}  // namespace
