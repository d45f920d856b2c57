// The script class Timer over the native timer (host/timer.h): reads the
// arguments, reports the class's messages, and binds script objects to
// native timers in the host's list.
#include "host/timer_binding.h"

#include "engine/nolvek.h"
#include "host/application.h"
#include "host/clock.h"
#include "host/module_groups.h"
#include "host/shell_host.h"
#include "host/timer.h"

namespace {

Timer* timer_of(nolvek_value self) { return nolvek::native_data_ptr<Timer>(self); }

bool is_timer(nolvek_value self) {
  quorvin::Host* host = quorvin::Host::instance();
  quorvin::Application* app = host ? host->app() : nullptr;
  UiModule* ui = app ? app->uiModule() : nullptr;
  nlv::value cls = ui ? ui->classAt(UiModule::timer_slot) : nlv::value{};
  return nlv::value_is_set(cls) && nolvek::value_is_instance_of(self, cls.bits);
}

// The running timer of `this`, or null after reporting a disposed object
// (or an object of another class).
Timer* live_timer(nolvek_vm* vm, nolvek_value self) {
  Timer* t = is_timer(self) ? timer_of(self) : nullptr;
  if (t && !t->ended()) return t;
  nolvek::raise_error(vm, u"Disposed object exception");
  return nullptr;
}

nolvek_value construct(nolvek_vm* vm) {
  try {
    nolvek_value self = 0, repeat = nolvek::make_bool(true);
    int interval = 0;
    nolvek::args(vm).read_value(self).skip().read_int(interval).optional().read_value(repeat);
    if (interval <= 0) return nolvek::fail(vm, u"Invalid interval");
    int limit;
    if (nolvek::value_is_true(repeat)) {
      limit = 0;
    } else if (nolvek::value_is_false(repeat)) {
      limit = 1;
    } else if (nolvek::value_is_int(repeat)) {
      limit = nolvek::value_to_int(repeat, 0);
      if (limit <= 0) return nolvek::fail(vm, u"Invalid value");
    } else {
      return nolvek::fail(vm, u"Boolean or Integer expected");
    }
    quorvin::Host* host = quorvin::Host::instance();
    if (!host) return nolvek::fail(vm, u"UI envirment is not created!");
    auto* t = new Timer(interval, limit);
    t->bind(vm, nlv::value{self});
    nolvek::put_native_data(self, t);
    host->addTimer(t);
    return self;
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value start(nolvek_vm* vm) {
  try {
    nolvek_value self = 0;
    int delay = 0;
    nolvek::args(vm).read_value(self).skip().optional().read_int(delay);
    Timer* t = live_timer(vm, self);
    if (!t) return nolvek::make_undefined();
    quorvin::Host* host = quorvin::Host::instance();
    t->start(delay, host ? host->clock().now() : 0);
    return self;
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

nolvek_value stop(nolvek_vm* vm) {
  nolvek_value self = nolvek::args(vm).get(0);
  Timer* t = live_timer(vm, self);
  if (!t) return nolvek::make_undefined();
  t->stop();
  return self;
}

nolvek_value dispose(nolvek_vm* vm) {
  try {
    nolvek_value self = 0;
    int ignored = 0;
    nolvek::args(vm).read_value(self).skip().optional().read_int(ignored);
    Timer* t = live_timer(vm, self);
    if (!t) return nolvek::make_undefined();
    // The host deletes the ended timer in its next pass.
    t->unbind();
    return self;
  } catch (const nolvek::args::error& e) {
    return nolvek::fail(vm, e.text);
  }
}

// Reached only for an object whose timer is still bound when its VM goes:
// the timer leaves the host's list before it is deleted.
void finalize(nolvek_vm*, nolvek_value self) {
  Timer* t = timer_of(self);
  nolvek::put_native_data(self, nullptr);
  if (!t) return;
  if (quorvin::Host* host = quorvin::Host::instance()) host->removeTimer(t);
  t->unbind();
  delete t;
}

void clear_pointer(nlv::VM&, nlv::value object) { nolvek::put_native_data(object.bits, nullptr); }

nolvek_method_def timer_methods[] = {
    nolvek::method("this", construct), nolvek::method("start", start), nolvek::method("stop", stop),
    nolvek::method("dispose", dispose), nolvek::end_methods(),
};

nolvek_prop_def timer_properties[] = {nolvek::end_properties()};

nolvek_class_def timer_class = {"Timer", timer_methods, timer_properties, nullptr, nullptr, nullptr,
                                finalize, nullptr, nullptr, nullptr, 0};

}  // namespace

void registerTimerClass(UiModule& group) {
  Timer::clearNativePointer = clear_pointer;
  nolvek_value cls = nolvek::register_class(group.vm(), &timer_class, 0);
  group.setClass(UiModule::timer_slot, nlv::value{cls});
}
