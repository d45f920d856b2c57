#include "services/sensor/sensor_device.h"

#include "services/sensor/sensor_delivery.h"

DeviceDriver::start_result DeviceDriver::resume(nlv::VM* vm, nlv::value object, int64_t period) {
  if (running()) return start_result::running_already;
  owner_.pin(vm, object);
  if (startTimer(period)) return start_result::started;
  owner_.unpin();
  return start_result::no_timer;
}

bool DeviceDriver::pause() {
  if (!running()) return false;
  stopTimer();
  owner_.unpin();
  return true;
}

// Neither call touches the driver after the handler: the handler may have
// disposed of it.
void SensorDriver::onTimer(uint32_t time) {
  deliverReading(owner(), {"onDataReceived", true}, time, sensor_values(type_));
}

void GPSDriver::onTimer(uint32_t time) {
  deliverReading(owner(), {"onPositionReceived", false}, time, gps_position());
}
