// The view tree's hot paths: laying out many children (with and without
// suspending layout while adding), redrawing a dirty window full of views,
// and hit testing a press through a deep tree.
#include <benchmark/benchmark.h>

#include "views/sk_stack_layout.h"
#include "views/sk_window.h"

namespace {

// The stack benchmark builds and destroys its whole tree inside the timed loop, because adding
// children is what it measures. The window and hit-test benchmarks build their tree once and time
// only the calls on it. Each view's creator drops its own reference after adding it, so from then
// on the tree keeps the view alive.
constexpr uint8_t kVis = SkView::kVisible;

void add_children(SkView* parent, int n, bool suspend) {
  if (suspend) parent->suspendLayout();
  for (int i = 0; i < n; ++i) {
    auto* v = new SkView(kVis);
    v->setSize(10, 10);
    // The reference from new is given back right after the add, so v must not outlive the parent's
    // hold on it.
    parent->addChildFront(v);
    v->unref();
  }
  if (suspend) parent->resumeLayout(true);
}

void BM_AddChildrenToStack(benchmark::State& state) {
  for (auto _ : state) {
    sk_sp<SkView> parent(new SkView(kVis));
    sk_sp<SkStackViewLayout> layout(new SkStackViewLayout());
    layout->setOrient(SkStackViewLayout::kVertical);
    parent->setSize(100, 10000);
    parent->setLayout(layout.get(), true);
    add_children(parent.get(), int(state.range(0)), state.range(1) != 0);
  }
}
// The arguments are the child count and whether layout is suspended while adding.
BENCHMARK(BM_AddChildrenToStack)->Args({500, 0})->Args({500, 1});

void BM_UpdateWindowOfViews(benchmark::State& state) {
  sk_sp<SkWindow> w(new SkWindow());
  w->setVisible(true);
  w->resizeBitmap(240, 320, 0);
  for (int i = 0; i < 200; ++i) {
    auto* v = new SkView(kVis);
    // Twenty columns 12 apart and ten rows 30 apart: view 199 lands at (228, 270) and ends at
    // (238, 295), inside the 240 x 320 bitmap.
    v->setLocation(float(i % 20) * 12, float(i / 20) * 30);
    v->setSize(10, 25);
    w->addChildFront(v);
    v->unref();
  }
  for (auto _ : state) {
    // Without this, later rounds would have no dirty area left to redraw.
    w->invalidateAll();
    benchmark::DoNotOptimize(w->update());
  }
}
BENCHMARK(BM_UpdateWindowOfViews);

void BM_HitTestDeepTree(benchmark::State& state) {
  sk_sp<SkWindow> w(new SkWindow());
  w->setVisible(true);
  w->resizeBitmap(240, 320, 0);
  SkView* parent = w.get();
  for (int depth = 0; depth < 50; ++depth) {
    for (int i = 0; i < 5; ++i) {
      auto* sibling = new SkView(kVis);
      // Far from the points pressed below, so siblings are only candidates to reject on the way
      // down.
      sibling->setLocation(200, 300);
      sibling->setSize(5, 5);
      parent->addChildFront(sibling);
      sibling->unref();
    }
    auto* v = new SkView(kVis);
    v->setSize(200, 200);
    parent->addChildBack(v);
    v->unref();
    parent = v;
  }
  for (auto _ : state) {
    w->dispatchPointer(10, 10, 0);
    w->dispatchPointer(11, 11, 2);
  }
}
BENCHMARK(BM_HitTestDeepTree);

}  // namespace
