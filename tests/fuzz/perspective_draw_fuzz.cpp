// Draws under perspective transforms made from the input: the first 36
// bytes are the nine matrix elements (32-bit floats, any value), then each
// byte picks a draw (rectangles, ovals, strokes, paths, a bitmap) or a
// camera turn. Nothing may crash or hang, and the canvas must keep drawing
// with an ordinary transform afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics/sk_camera.h"
#include "graphics/sk_canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 36) return 0;
  float e[9];
  std::memcpy(e, data, sizeof e);
  SkBitmap device;
  device.setConfig(SkBitmap::kARGB_8888_Config, 32, 32);
  device.allocPixels();
  device.eraseColor(0xFFFFFFFF);
  SkBitmap source;
  source.setConfig(SkBitmap::kARGB_8888_Config, 5, 7);
  source.allocPixels();
  source.eraseColor(0xFF336699);
  SkCanvas canvas(device);
  SkMatrix m;
  // Any values, vast ones included: the canvas refuses transforms that are
  // not finite and takes vast shapes out of Cairo's hands.
  m.setAll(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8]);
  canvas.save();
  canvas.concat(m);
  SkPaint paint;
  paint.setColor(0xFFFF0000);
  Sk3DView camera;
  for (size_t i = 36; i < size; ++i) {
    uint8_t b = data[i];
    SkScalar v = SkScalar(int8_t(b)) * 3;
    switch (b % 8) {
      case 0: canvas.drawRect(SkRect::MakeLTRB(-v, 2, v + 10, 20), paint); break;
      case 1: canvas.drawOval(SkRect::MakeLTRB(0, 0, 30 + v, 20), paint); break;
      case 2:
        paint.setStyle(SkPaint::kStroke_Style);
        paint.setStrokeWidth(SkScalar(b % 5));
        break;
      case 3: paint.setStyle(SkPaint::kFill_Style); break;
      case 4: canvas.drawBitmap(source, v, -v); break;
      case 5: canvas.drawLine(-1000, v, 1000, -v, paint); break;
      case 6: {
        camera.rotateY(v);
        camera.translate(0, 0, v * 4);
        SkMatrix cm;
        camera.getMatrix(&cm);
        canvas.concat(cm);
        break;
      }
      default: canvas.clipRect(SkRect::MakeLTRB(v, v, 30, 30)); break;
    }
  }
  canvas.restore();
  canvas.resetMatrix();
  SkPaint blue;
  blue.setColor(0xFF0000FF);
  canvas.drawRect(SkRect::MakeLTRB(0, 0, 32, 32), blue);
  // A device whose pixels could not be made gives an empty clip.
  if (!canvas.getTotalClip().isEmpty() && *device.getAddr32(31, 31) != 0xFF0000FF) std::abort();
  return 0;
}
