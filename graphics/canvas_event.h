#pragma once
// Which canvases a script's Canvas object may still draw on. Every SkCanvas
// is known from its construction to its destruction, so an object whose
// canvas is gone is refused instead of touching freed memory. A canvas that
// a view hands to a handler is opened for that handler's call with a
// canvas_event; once a canvas has been used that way it is drawable only
// while one of its events is open, so an object kept past its event is
// refused even when the canvas itself lives on (the window's canvas).
// Canvases never handed out through an event (offscreen drawing, tests)
// stay drawable for as long as they live. Window thread only.
class SkCanvas;

class canvas_event {
 public:
  explicit canvas_event(SkCanvas* canvas);
  ~canvas_event();
  canvas_event(const canvas_event&) = delete;
  canvas_event& operator=(const canvas_event&) = delete;

 private:
  SkCanvas* fCanvas;
};

// The canvas behind a Canvas object's native pointer when scripts may draw
// on it now, else null.
SkCanvas* canvasForScripts(void* native);

// Kept by SkCanvas itself.
void canvasCreated(SkCanvas* canvas);
void canvasDestroyed(SkCanvas* canvas);
