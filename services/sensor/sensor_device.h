#pragma once
// The native side of the script classes Sensor and GPS: each script object
// owns a small native object, which owns its driver until `dispose`; the
// driver's timer makes up a reading at every period and hands it to the
// script object's handler.
//
// A running driver holds its script object pinned, so a sensor that is
// started and then dropped by the script keeps delivering; a stopped one
// holds nothing, so the collector may take it with its object.
#include <cstdint>
#include <memory>

#include "engine/roots.h"
#include "services/sensor/sensor_timer.h"
#include "services/sensor/sensor_values.h"

class DeviceDriver : public DeviceTimer {
 public:
  enum class start_result { started, running_already, no_timer };
  // Starts the timer for the object; a running driver is left alone.
  start_result resume(nlv::VM* vm, nlv::value object, int64_t period);
  // Stops the timer; false when it was not running.
  bool pause();

 protected:
  const nlv::pinned& owner() const { return owner_; }

 private:
  nlv::pinned owner_;
};

class SensorDriver final : public DeviceDriver {
 public:
  SensorDriver(sensor_type type, int period) : type_(type), period_(period) {}
  sensor_type type() const { return type_; }
  int period() const { return period_; }

 private:
  void onTimer(uint32_t time) override;

  sensor_type type_;
  int period_;  // ms, from the constructor
};

class GPSDriver final : public DeviceDriver {
 public:
  // A GPS resumed before it was ever started ticks once a second, the
  // unit its start takes.
  static constexpr int64_t unset_period_ms = 1000;
  void setPeriod(int64_t ms) { period_ = ms; }
  int64_t period() const { return period_; }

 private:
  void onTimer(uint32_t time) override;

  int64_t period_ = unset_period_ms;
};

// The native objects of the script objects; no driver after `dispose`.
class Sensor {
 public:
  explicit Sensor(std::unique_ptr<SensorDriver> d) : driver(std::move(d)) {}
  virtual ~Sensor() = default;
  std::unique_ptr<SensorDriver> driver;
};

class Gps {
 public:
  Gps() : driver(std::make_unique<GPSDriver>()) {}
  virtual ~Gps() = default;
  std::unique_ptr<GPSDriver> driver;
};
