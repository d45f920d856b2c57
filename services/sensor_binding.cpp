// The script classes Sensor and GPS of the "sensor" module group: argument
// reading, the classes' messages, and the link between script objects and
// their drivers (services/sensor_device.h).
#include "engine/native_class.h"
#include "engine/vm.h"
#include "services/binding_support.h"
#include "services/data_records.h"
#include "services/sensor_module_class.h"
#include "services/service_groups.h"
#include "services/sensor_device.h"

namespace {

using namespace services_binding;

// Raised by both classes when no driver is found: after dispose, or when the receiver holds no
// native object of the expected kind.
constexpr char16_t disposed_message[] = u"Disposed object exception!";
constexpr char16_t unknown_type_message[] = u"Uknown or unsupported sensor type!";

// What differs between the two classes' start, pause and resume.
struct device_messages {
  const char16_t* resume_running;
  const char16_t* pause_stopped;
};
constexpr device_messages sensor_messages{u"Can not resume started sensor!", u"Can not pause not started sensor!"};
constexpr device_messages gps_messages{u"Can not resume started GPS module!",
                                       u"Can not pause not started GPS module!"};

// Only GPS.start scales its argument by this; a Sensor's period goes to its driver as the script
// gave it.
constexpr int64_t ms_per_second = 1000;

// The kind named by a symbol; a string or any other value names none.
std::optional<sensor_type> type_of(nolvek_value v) {
  if (!nolvek::value_is_symbol(v)) return std::nullopt;
  tool::string name = nolvek::value_symbol_name(v);
  // The view borrows the buffer of name, so name has to stay alive until the lookup returns. The
  // symbol #tilt gives sensor_type::tilt; an unlisted name gives none.
  return sensor_type_named(std::string_view(name.c_str(), size_t(name.length())));
}

// Null covers two cases that callers treat alike: the receiver has no native Sensor, or it has one
// whose driver dispose has dropped.
SensorDriver* sensor_driver(nolvek_value self) {
  Sensor* s = native_object_of<Sensor>(self, data_kind::sensor);
  return s ? s->driver.get() : nullptr;
}

GPSDriver* gps_driver(nolvek_value self) {
  Gps* g = native_object_of<Gps>(self, data_kind::gps);
  return g ? g->driver.get() : nullptr;
}

// Shared by both classes' start and resume. The null check comes first, so callers may pass a null
// driver with any period. Only running_already raises an error; every other result answers
// undefined.
nolvek_value resume_driver(nolvek_vm* vm, DeviceDriver* driver, int64_t period, const device_messages& text) {
  if (!driver) return nolvek::fail(vm, disposed_message);
  nolvek_value self = self_of(vm);
  // A start without a host to step the timer leaves it stopped, unreported.
  if (driver->resume(static_cast<nlv::VM*>(vm), nlv::value{self}, period) ==
      DeviceDriver::start_result::running_already)
    return nolvek::fail(vm, text.resume_running);
  return nolvek::make_undefined();
}

nolvek_value pause_driver(nolvek_vm* vm, DeviceDriver* driver, const device_messages& text) {
  if (!driver) return nolvek::fail(vm, disposed_message);
  // A false answer from pause means the driver was not running, which the script sees as the
  // class's own error text.
  if (!driver->pause()) return nolvek::fail(vm, text.pause_stopped);
  return nolvek::make_undefined();
}

// ---- Sensor ----

nolvek_value sensor_construct(nolvek_vm* vm) {
  try {
    nolvek_value self = 0, type_value = 0;
    int period = 0;
    nolvek::args reader(vm);
    // The receiver comes first and the second argument is skipped, so the script's own arguments
    // begin at the third.
    reader.read_value(self).skip().read_value(type_value);
    std::optional<sensor_type> type = type_of(type_value);
    // The type is checked before the period is read, so a call with both wrong reports the type.
    // Both checks come before the delete below, so a refused call leaves an existing driver in
    // place.
    if (!type) return nolvek::fail(vm, unknown_type_message);
    reader.read_int(period);
    // A constructor run again on a live object replaces its driver.
    delete native_object_of<Sensor>(self, data_kind::sensor);
    // The script object holds a plain pointer to the Sensor, which owns its driver. The finalizer
    // or another constructor run has to delete it.
    nolvek::put_native_data(self, new Sensor(std::make_unique<SensorDriver>(*type, period)));
    return self;
  } catch (const nolvek::args::error& e) {
    // Argument errors arrive as C++ exceptions and are turned into script errors here, before they
    // can leave the native method.
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value sensor_is_available(nolvek_vm* vm) {
  try {
    nolvek_value type_value = 0;
    nolvek::args(vm).skip().skip().read_value(type_value);
    // Every kind that has a name counts as available; an unknown one raises an error instead of
    // answering false.
    if (!type_of(type_value)) return nolvek::fail(vm, unknown_type_message);
    return nolvek::make_bool(true);
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value sensor_resume(nolvek_vm* vm) {
  SensorDriver* d = sensor_driver(self_of(vm));
  // The 0 is never used as a period: resume_driver refuses a null driver before looking at it.
  return resume_driver(vm, d, d ? d->period() : 0, sensor_messages);
}

nolvek_value sensor_pause(nolvek_vm* vm) { return pause_driver(vm, sensor_driver(self_of(vm)), sensor_messages); }

nolvek_value sensor_dispose(nolvek_vm* vm) {
  Sensor* s = native_object_of<Sensor>(self_of(vm), data_kind::sensor);
  if (!s || !s->driver) return nolvek::fail(vm, disposed_message);
  // Only the driver goes; the Sensor stays attached until finalization. Later calls to resume,
  // pause or dispose then find no driver and raise the disposed message.
  s->driver.reset();
  return nolvek::make_undefined();
}

void sensor_finalize(nolvek_vm*, nolvek_value self) {
  delete nolvek::native_data_ptr<Sensor>(self);
  // Clearing the pointer keeps the object from referring to the deleted Sensor.
  nolvek::put_native_data(self, nullptr);
}

// start and resume are the same function, since a Sensor's period is fixed by its constructor. The
// end_methods entry has to stay last because it ends the table.
nolvek_method_def sensor_methods[] = {
    nolvek::method("this", sensor_construct), nolvek::method("isAvailable", sensor_is_available),
    nolvek::method("start", sensor_resume),   nolvek::method("resume", sensor_resume),
    nolvek::method("pause", sensor_pause),    nolvek::method("dispose", sensor_dispose),
    nolvek::end_methods(),
};

// The fields are filled by position, so the finalizer must stay seventh; without it a collected
// object would leak its Sensor and driver.
const nolvek_class_def sensor_class = {"Sensor", sensor_methods, nullptr, nullptr, nullptr, nullptr,
                                       sensor_finalize, nullptr, nullptr, nullptr, 0};

// ---- GPS ----

nolvek_value gps_construct(nolvek_vm* vm) {
  nolvek_value self = self_of(vm);
  // On a first construction there is nothing attached and the delete does nothing; on a repeated
  // one it frees the earlier Gps with its driver.
  delete native_object_of<Gps>(self, data_kind::gps);
  nolvek::put_native_data(self, new Gps);
  return self;
}

nolvek_value gps_is_available(nolvek_vm*) { return nolvek::make_bool(true); }

nolvek_value gps_start(nolvek_vm* vm) {
  try {
    int seconds = 0;
    // The argument is read before the driver is looked up, so a bad argument is reported even on a
    // disposed object.
    nolvek::args(vm).skip().skip().read_int(seconds);
    GPSDriver* d = gps_driver(self_of(vm));
    if (!d) return nolvek::fail(vm, disposed_message);
    // Widened before multiplying, because the product can pass the 32-bit range: 3000000 seconds
    // become 3000000000 ms. The period is stored in the driver so that a later resume can use it
    // again.
    d->setPeriod(int64_t(seconds) * ms_per_second);
    return resume_driver(vm, d, d->period(), gps_messages);
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value gps_resume(nolvek_vm* vm) {
  GPSDriver* d = gps_driver(self_of(vm));
  return resume_driver(vm, d, d ? d->period() : 0, gps_messages);
}

nolvek_value gps_pause(nolvek_vm* vm) { return pause_driver(vm, gps_driver(self_of(vm)), gps_messages); }

nolvek_value gps_dispose(nolvek_vm* vm) {
  Gps* g = native_object_of<Gps>(self_of(vm), data_kind::gps);
  if (!g || !g->driver) return nolvek::fail(vm, disposed_message);
  g->driver.reset();
  return nolvek::make_undefined();
}

void gps_finalize(nolvek_vm*, nolvek_value self) {
  delete nolvek::native_data_ptr<Gps>(self);
  nolvek::put_native_data(self, nullptr);
}

// Unlike Sensor, start has its own function here, because it takes the period that resume later
// reuses.
nolvek_method_def gps_methods[] = {
    nolvek::method("this", gps_construct), nolvek::method("isAvailable", gps_is_available),
    nolvek::method("start", gps_start),    nolvek::method("resume", gps_resume),
    nolvek::method("pause", gps_pause),    nolvek::method("dispose", gps_dispose),
    nolvek::end_methods(),
};

const nolvek_class_def gps_class = {"GPS", gps_methods, nullptr, nullptr, nullptr, nullptr,
                                    gps_finalize, nullptr, nullptr, nullptr, 0};

#define QV_SENSOR_FILL(slot, def, kind) {&def, kind},
const device_class sensor_classes[] = {QV_SENSOR_CLASSES(QV_SENSOR_FILL)};
#undef QV_SENSOR_FILL

// The class table must have exactly one entry for each slot of SensorModule, or make_device_group
// does not compile; an entry's position decides its slot.
std::unique_ptr<ModuleGroup> make_sensor(nlv::VM& vm, nlv::value) {
  return make_device_group<SensorModule>(vm, sensor_classes);
}

}  // namespace

void installSensorModule() { installGroup<SensorModule>(u"sensor", make_sensor); }
