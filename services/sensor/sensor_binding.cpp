// The script classes Sensor and GPS of the "sensor" module group: argument
// reading, the classes' messages, and the link between script objects and
// their drivers (services/sensor/sensor_device.h).
#include "engine/binding_kit.h"
#include "engine/vm.h"
#include "services/sensor/sensor_device.h"
#include "services/service_groups.h"

namespace {

namespace kit = nolvek::kit;

constexpr char16_t disposed_message[] = u"Disposed object exception!";
constexpr char16_t unknown_type_message[] = u"Uknown or unsupported sensor type!";

// An object whose driver was disposed counts as gone.
bool sensor_has_driver(void* native) { return static_cast<Sensor*>(native)->driver != nullptr; }
bool gps_has_driver(void* native) { return static_cast<Gps*>(native)->driver != nullptr; }

constinit const kit::class_key sensor_key{.refused = disposed_message, .alive = sensor_has_driver};
constinit const kit::class_key gps_key{.refused = disposed_message, .alive = gps_has_driver};

// What differs between the two classes' start, pause and resume.
struct device_messages {
  const char16_t* resume_running;
  const char16_t* pause_stopped;
};
constexpr device_messages sensor_messages{u"Can not resume started sensor!", u"Can not pause not started sensor!"};
constexpr device_messages gps_messages{u"Can not resume started GPS module!",
                                       u"Can not pause not started GPS module!"};

constexpr int64_t ms_per_second = 1000;

// The kind named by a symbol; a string or any other value names none.
sensor_type type_of(nolvek_value v) {
  return sensor_type(kit::choice(v, sensor_type_names, unknown_type_message, unknown_type_message));
}

nolvek_value resume_driver(kit::call& c, DeviceDriver& driver, int64_t period, const device_messages& text) {
  // A start without a host to step the timer leaves it stopped, unreported.
  if (driver.resume(static_cast<nlv::VM*>(c.vm()), nlv::value{c.self()}, period) ==
      DeviceDriver::start_result::running_already)
    kit::refuse(text.resume_running);
  return nolvek::make_undefined();
}

nolvek_value pause_driver(DeviceDriver& driver, const device_messages& text) {
  if (!driver.pause()) kit::refuse(text.pause_stopped);
  return nolvek::make_undefined();
}

// ---- Sensor ----

nolvek_value sensor_construct(kit::call& c) {
  nolvek_value self = c.self();
  sensor_type type = type_of(c.value(0));
  int period = c.integer(1);
  // A constructor run again on a live object replaces its driver.
  delete nolvek::native_data_ptr<Sensor>(self);
  nolvek::put_native_data(self, new Sensor(std::make_unique<SensorDriver>(type, period)));
  return self;
}

nolvek_value sensor_is_available(kit::call& c) {
  type_of(c.value(0));
  return nolvek::make_bool(true);
}

nolvek_value sensor_resume(kit::call& c, Sensor& s) {
  return resume_driver(c, *s.driver, s.driver->period(), sensor_messages);
}

nolvek_value sensor_pause(kit::call&, Sensor& s) { return pause_driver(*s.driver, sensor_messages); }

nolvek_value sensor_dispose(kit::call&, Sensor& s) {
  s.driver.reset();
  return nolvek::make_undefined();
}

void sensor_finalize(nolvek_vm*, nolvek_value self) {
  delete nolvek::native_data_ptr<Sensor>(self);
  nolvek::put_native_data(self, nullptr);
}

nolvek_method_def sensor_methods[] = {
    kit::constructor<sensor_key, sensor_construct>("this"),
    kit::constructor<sensor_key, sensor_is_available>("isAvailable"),
    kit::method<sensor_key, sensor_resume>("start"),
    kit::method<sensor_key, sensor_resume>("resume"),
    kit::method<sensor_key, sensor_pause>("pause"),
    kit::method<sensor_key, sensor_dispose>("dispose"),
    kit::end_methods(),
};

}  // namespace

const nolvek_class_def sensor_class{
    .name = "Sensor", .methods = sensor_methods, .finalizer = sensor_finalize, .key = &sensor_key};

// ---- GPS ----

namespace {

nolvek_value gps_construct(kit::call& c) {
  nolvek_value self = c.self();
  delete nolvek::native_data_ptr<Gps>(self);
  nolvek::put_native_data(self, new Gps);
  return self;
}

nolvek_value gps_is_available(kit::call&) { return nolvek::make_bool(true); }

// The period is read before the driver is asked for, so a wrong argument
// is reported as such on a disposed object too.
nolvek_value gps_start(kit::call& c) {
  int seconds = c.integer(0);
  GPSDriver& d = *kit::receiver<Gps>(c.self(), gps_key).driver;
  d.setPeriod(int64_t(seconds) * ms_per_second);
  return resume_driver(c, d, d.period(), gps_messages);
}

nolvek_value gps_resume(kit::call& c, Gps& g) { return resume_driver(c, *g.driver, g.driver->period(), gps_messages); }

nolvek_value gps_pause(kit::call&, Gps& g) { return pause_driver(*g.driver, gps_messages); }

nolvek_value gps_dispose(kit::call&, Gps& g) {
  g.driver.reset();
  return nolvek::make_undefined();
}

void gps_finalize(nolvek_vm*, nolvek_value self) {
  delete nolvek::native_data_ptr<Gps>(self);
  nolvek::put_native_data(self, nullptr);
}

nolvek_method_def gps_methods[] = {
    kit::constructor<gps_key, gps_construct>("this"),
    kit::constructor<gps_key, gps_is_available>("isAvailable"),
    kit::constructor<gps_key, gps_start>("start"),
    kit::method<gps_key, gps_resume>("resume"),
    kit::method<gps_key, gps_pause>("pause"),
    kit::method<gps_key, gps_dispose>("dispose"),
    kit::end_methods(),
};

}  // namespace

const nolvek_class_def gps_class{.name = "GPS", .methods = gps_methods, .finalizer = gps_finalize, .key = &gps_key};
