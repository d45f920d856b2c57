// Desktop input against a root window: every three bytes are one input (a
// kind, then two values) dispatched to a small tree of focusable and plain
// views, among them pointer presses, moves and releases anywhere, keys of
// any code, characters, resizes (some refused) and rotations. Nothing may
// crash, hang or leak, and the focus must stay inside the tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "views/sk_window.h"

namespace {

SkView* add(SkView* parent, uint8_t flags, float x, float y, float w, float h) {
  auto* v = new SkView(flags);
  v->setLocation(x, y);
  v->setSize(w, h);
  parent->addChildFront(v);
  v->unref();
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sk_sp<SkWindow> w(new SkWindow());
  w->setVisible(true);
  w->resizeBitmap(64, 48, 0);
  constexpr uint8_t vis = SkView::kVisible, focus = SkView::kVisible | SkView::kFocusable;
  SkView* a = add(w.get(), focus, 4, 4, 30, 20);
  add(a, focus | SkView::kDoubleBuffer, 2, 2, 10, 10);
  add(a, vis | SkView::kNoClip, 20, 5, 30, 30);
  add(w.get(), focus, 30, 20, 30, 25);
  for (size_t i = 0; i + 2 < size; i += 3) {
    int p = int8_t(data[i + 1]), q = int8_t(data[i + 2]);
    switch (data[i] % 9) {
      case 0: w->dispatchPointer(p, q, 0); break;
      case 1: w->dispatchPointer(p, q, 1); break;
      case 2: w->dispatchPointer(p, q, data[i] / 9 % 4); break;
      case 3: w->dispatchKey(data[i + 1] % 32); break;
      case 4: w->dispatchKeyUp(data[i + 1] % 32); break;
      case 5: w->dispatchChar(p * 256 + q); break;
      case 6: w->resizeBitmap(data[i + 1], data[i + 2] * 70, 0); break;
      case 7: w->update(); break;
      default:
        if (SkView* f = w->focusedView())
          if (f != w.get() && data[i + 1] % 2) f->detach(true);
        break;
    }
    SkView* f = w->focusedView();
    bool inside = false;
    for (SkView* v = f; v; v = v->getParent())
      if (v == w.get()) inside = true;
    if (f && !inside) std::abort();
  }
  return 0;
}
