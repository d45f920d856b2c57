#pragma once
// Frame statistics of the main loop: each pass is a frame whose render time
// (begin to end) and interval (end to end) go into a ring of samples; every
// statistics window of at least 1500 ms turns the window's samples into
// average, minimum and maximum frame rates and render times.
#include <cstdint>

struct FrameStatistics {
  double avgFPS = 0, minFPS = 0, maxFPS = 0;
  double avgRender = 0, minRender = 0, maxRender = 0;
};

class FrameTiming {
 public:
  static constexpr int ring_size = 200;
  static constexpr double window_ms = 1500;

  // The first pass: the window starts at 0, so the first end of a frame
  // closes an empty window at once and starts the first real one there.
  // That pass began before the reset, so it gives no sample: its interval
  // would be a part of a frame.
  void reset(double now);
  void begin(double now) { frame_start_ = now; }
  // True when a window was closed with samples, so the statistics changed.
  bool end(double now, FrameStatistics& stats);

 private:
  struct sample {
    double render;
    double interval;
  };
  double window_start_ = 0;
  double last_end_ = 0;
  double frame_start_ = 0;
  int index_ = 0;
  int count_ = 0;
  bool resetting_pass_ = false;
  sample ring_[ring_size] = {};
};
