// The script class Timer over the native timer (host/timer.h): reads the
// arguments, reports the class's messages, and binds script objects to
// native timers in the host's list.
#include "host/timer_binding.h"

#include "engine/binding_kit.h"
#include "engine/nolvek.h"
#include "host/clock.h"
#include "host/module_groups.h"
#include "host/shell_host.h"
#include "host/timer.h"

namespace {

namespace kit = nolvek::kit;

Timer* timer_of(nolvek_value self) { return nolvek::native_data_ptr<Timer>(self); }

// A timer that has ended counts as disposed.
bool running(void* native) { return !static_cast<Timer*>(native)->ended(); }

constinit const kit::class_key timer_key{.refused = kit::message::disposed, .alive = running};

nolvek_value construct(kit::call& c) {
  nolvek_value self = c.self();
  int interval = c.integer(0);
  nolvek_value repeat = c.has(1) ? c.value(1) : nolvek::make_bool(true);
  if (interval <= 0) kit::refuse(u"Invalid interval");
  int limit;
  if (nolvek::value_is_true(repeat)) {
    limit = 0;
  } else if (nolvek::value_is_false(repeat)) {
    limit = 1;
  } else if (nolvek::value_is_int(repeat)) {
    limit = nolvek::value_to_int(repeat, 0);
    if (limit <= 0) kit::refuse(u"Invalid value");
  } else {
    kit::refuse(u"Boolean or Integer expected");
  }
  quorvin::Host* host = quorvin::Host::instance();
  if (!host) kit::refuse(u"UI envirment is not created!");
  auto* t = new Timer(interval, limit);
  t->bind(c.vm(), nlv::value{self});
  nolvek::put_native_data(self, t);
  host->addTimer(t);
  return self;
}

nolvek_value start(kit::call& c, Timer& t) {
  int delay = c.integer(0, 0);
  quorvin::Host* host = quorvin::Host::instance();
  t.start(delay, host ? host->clock().now() : 0);
  return c.self();
}

nolvek_value stop(kit::call& c, Timer& t) {
  t.stop();
  return c.self();
}

nolvek_value dispose(kit::call& c, Timer& t) {
  c.integer(0, 0);  // an optional integer, ignored
  // The host deletes the ended timer in its next pass.
  t.unbind();
  return c.self();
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
    kit::constructor<timer_key, construct>("this"), kit::method<timer_key, start>("start"),
    kit::method<timer_key, stop>("stop"), kit::method<timer_key, dispose>("dispose"), kit::end_methods(),
};

nolvek_prop_def timer_properties[] = {kit::end_properties()};

nolvek_class_def timer_class{
    .name = "Timer", .methods = timer_methods, .properties = timer_properties, .finalizer = finalize, .key = &timer_key};

}  // namespace

void registerTimerClass(ModuleGroup& group, size_t slot) {
  Timer::clearNativePointer = clear_pointer;
  nolvek_value cls = nolvek::register_class(group.vm(), &timer_class, 0);
  group.setClass(slot, nlv::value{cls});
}
