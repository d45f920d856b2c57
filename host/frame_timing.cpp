/*
 * Gathers each frame's render time and interval in a ring and condenses them into statistics once
 * per window. After a reset, end runs once per frame with frame_start_ already set, and answers
 * true only when it filled stats.
 */
#include "host/frame_timing.h"

#include <algorithm>

void FrameTiming::reset(double now) {
  last_end_ = now;
  window_start_ = 0;
  index_ = 0;
  count_ = 0;
  // Makes the next end store no sample, as its interval would count from the reset and not from a
  // frame.
  resetting_pass_ = true;
}

bool FrameTiming::end(double now, FrameStatistics& stats) {
  double render = now - frame_start_;
  double interval = now - last_end_;
  bool computed = false;
  if (now - window_start_ >= window_ms) {
    if (count_ > 0) {
      double sum_r = 0, min_r = 0, max_r = 0, sum_i = 0, min_i = 0, max_i = 0;
      for (int k = 0; k < count_; ++k) {
        const sample& s = ring_[(index_ + k) % ring_size];
        sum_r += s.render;
        sum_i += s.interval;
        min_r = k == 0 ? s.render : std::min(min_r, s.render);
        max_r = k == 0 ? s.render : std::max(max_r, s.render);
        min_i = k == 0 ? s.interval : std::min(min_i, s.interval);
        max_i = k == 0 ? s.interval : std::max(max_i, s.interval);
      }
      double avg_i = sum_i / count_;
      stats.avgRender = sum_r / count_;
      stats.minRender = min_r;
      stats.maxRender = max_r;
      // Intervals are milliseconds, so an average of 20 gives 50 frames per second; the shortest
      // interval gives the highest rate.
      stats.avgFPS = avg_i != 0 ? 1000 / avg_i : 0;
      stats.maxFPS = min_i != 0 ? 1000 / min_i : 0;
      stats.minFPS = max_i != 0 ? 1000 / max_i : 0;
      computed = true;
    }
    count_ = 0;
    index_ = 0;
    window_start_ = now;
  }
  last_end_ = now;
  if (resetting_pass_) {
    resetting_pass_ = false;
    return computed;
  }
  // In a full ring this lands on the oldest sample, and index_ then moves to the next oldest.
  ring_[(index_ + count_) % ring_size] = {render, interval};
  if (count_ < ring_size)
    ++count_;
  else
    index_ = (index_ + 1) % ring_size;
  return computed;
}
