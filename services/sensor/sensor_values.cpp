#include "services/sensor/sensor_values.h"

#include <ctime>

namespace {

uint32_t random_state = 0;
bool random_seeded = false;

constexpr int random_mask = 0x7FFF;

// The device reports single-precision floats.
double single(double v) { return double(float(v)); }

sensor_reading three(double (*make)(int)) {
  sensor_reading r;
  r.count = 3;
  for (double& v : r.values) v = make(sensor_random());
  return r;
}

}  // namespace

void seed_sensor_random(uint32_t seed) {
  random_state = seed;
  random_seeded = true;
}

// The classic linear congruential step; its 15 high bits are the number.
int sensor_random() {
  if (!random_seeded) seed_sensor_random(uint32_t(std::time(nullptr)));
  random_state = random_state * 214013u + 2531011u;
  return int((random_state >> 16) & random_mask);
}

sensor_reading sensor_values(sensor_type type) {
  switch (type) {
    case sensor_type::acceleration:
      // 0.0 or -9.81: at rest or in free fall along each axis.
      return three([](int r) { return single(((r % 2) * 981 - 981) / 100.0); });
    case sensor_type::magnetic:
      return three([](int r) { return single(r % 360); });
    case sensor_type::proximity: {
      sensor_reading r;
      r.count = 1;
      r.integers = true;
      r.values[0] = sensor_random() % 2;
      return r;
    }
    case sensor_type::tilt:
      return three([](int r) { return single(r % 100); });
  }
  return {};
}

sensor_reading gps_position() {
  return three([](int r) { return single(r % 360); });
}
