#pragma once
// The made-up readings of the emulated sensors and GPS: the sensor kinds and
// their script names, the 15-bit pseudo-random source they draw from, and
// the values of one tick.
#include <array>
#include <cstdint>

enum class sensor_type : int { acceleration = 0, magnetic = 1, proximity = 2, tilt = 3 };

// The kinds' script names (symbols), in the order of sensor_type's values.
inline constexpr std::array<const char*, 4> sensor_type_names{"acceleration", "magnetic", "proximity", "tilt"};

// One tick's values: up to three, all integers or all floats.
struct sensor_reading {
  int count = 0;
  bool integers = false;
  std::array<double, 3> values{};
};

// A process-wide generator of numbers from 0 to 32767, seeded from the
// clock at first use. Tests seed it to know the values. Window thread only.
int sensor_random();
void seed_sensor_random(uint32_t seed);

// The values of a tick, drawn in array order.
sensor_reading sensor_values(sensor_type type);
sensor_reading gps_position();
