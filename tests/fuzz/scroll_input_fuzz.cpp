// Pointer input, requested scrolls and settings against a scroll view with
// children of assorted sizes (some without any), under a clock the input
// steps: every four bytes are one action. Afterwards the view is left alone
// and must come to rest: every fling, easing and docking ends. Nothing may
// crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "host/clock.h"
#include "views/sk_scroll_view.h"
#include "views/sk_window.h"

namespace {

class fuzz_clock final : public Clock {
 public:
  uint64_t now() override { return ms; }
  void sleep(int milliseconds) override { ms += uint64_t(milliseconds); }
  uint64_t ms = 0xFFFFF000u;  // the 32-bit tick wraps early on
};

void add(SkView* parent, float x, float y, float w, float h) {
  auto* v = new SkView(SkView::kVisible);
  v->setLocation(x, y);
  v->setSize(w, h);
  parent->addChildFront(v);
  v->unref();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_clock clock;
  sk_sp<SkWindow> w(new SkWindow());
  w->setVisible(true);
  w->resizeBitmap(64, 64, 0);
  auto* s = new SkScrollView(0, clock);
  s->setLocation(4, 4);
  s->setSize(50, 50);
  w->addChildFront(s);
  s->unref();
  add(s, 0, 0, 40, 120);
  add(s, 10, 130, 0, 0);
  add(s, -5, 30, 80, 10);
  for (size_t i = 0; i + 3 < size; i += 4) {
    int p = int8_t(data[i + 1]), q = int8_t(data[i + 2]);
    int big = int(int32_t(uint32_t(data[i + 1]) << 24 | uint32_t(data[i + 2]) << 16 | uint32_t(data[i + 3]) << 8));
    switch (data[i] % 12) {
      case 0: w->dispatchPointer(p, q, 0); break;
      case 1: w->dispatchPointer(p, q, 1); break;
      case 2: w->dispatchPointer(p, q, 2); break;
      case 3: clock.ms += data[i + 3]; break;
      case 4: s->process(); break;
      case 5: s->scrollTo(SkScalar(p * 7), SkScalar(big)); break;
      case 6: s->setPendingScroll(SkScalar(big), SkScalar(q)); break;
      case 7: s->scrollToRect(SkScalar(p), SkScalar(q), SkScalar(p + data[i + 3]), SkScalar(big)); break;
      case 8: s->setScrollMode(data[i + 1]); break;
      case 9: s->setDockContent(data[i + 1] % 10); break;
      case 10: (data[i + 1] & 1) ? s->setScrollX(big) : s->setScrollY(big); break;
      default: s->performLayout(); break;
    }
  }
  // Left alone, the content settles: a fling lasts under four seconds and
  // an easing takes a few dozen steps.
  w->dispatchPointer(0, 0, 2);
  int frames = 0;
  do {
    clock.ms += 16;
    // The step itself: a tree without script objects is not walked.
    s->process();
  } while ((s->isScrolling() || s->tracker().fling().isActive()) && ++frames < 5000);
  if (frames >= 5000) std::abort();
  return 0;
}
