#pragma once
// The made-up readings of the emulated sensors and GPS: the sensor kinds and
// their script names, the 15-bit pseudo-random source they draw from, and
// the values of one tick.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

enum class sensor_type : int { acceleration = 0, magnetic = 1, proximity = 2, tilt = 3 };

struct sensor_type_name {
  sensor_type type;
  std::string_view name;
};
inline constexpr std::array<sensor_type_name, 4> sensor_type_names{{
    {sensor_type::acceleration, "acceleration"},
    {sensor_type::magnetic, "magnetic"},
    {sensor_type::proximity, "proximity"},
    {sensor_type::tilt, "tilt"},
}};

// The kind named by a symbol's name; none for any other name.
std::optional<sensor_type> sensor_type_named(std::string_view name);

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
