#pragma once
// How a view's draw events reach a script Canvas: the graphics bindings
// install a maker of Canvas objects over the canvas of the moment and a
// retirer that makes the object refuse to draw once its event returned.
// Without a maker the handlers receive null.
#include <cairo.h>

#include "engine/nolvek.h"

class ViewCanvas;

struct CanvasBridge {
  nolvek_value (*wrap)(nolvek_vm* vm, ViewCanvas& canvas) = nullptr;
  void (*retire)(nolvek_vm* vm, nolvek_value canvasObject) = nullptr;
  // The drawing context of a live Canvas object; null for anything else.
  cairo_t* (*cairoOf)(nolvek_vm* vm, nolvek_value canvasObject) = nullptr;
};

CanvasBridge& canvasBridge();
