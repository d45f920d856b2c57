// A sample plug-in library: the native class Counter, defined through the
// native API table alone, as every plug-in does. Scripts load it with
// `include library "nolvek_sample"`.
//
//   new Counter(start = 0)   an instance counting from start
//   c.add(n)                 adds n, answers the new count
//   c.fail()                 reports "Counter failed on purpose"
//   c.split()                two results: the tens, then the units
//   c.count                  read and written (integers only)
//   c.label                  read-only text
//   c.moves                  how often the collector moved the instance
//   c[k]                     count * k; for (x in c) gives 0 .. count-1
//   Counter.LIMIT, RATIO, TITLE   constants
//   Counter.collect()        collects now; answers how many instances died
#include "engine/nolvek_api.h"

namespace {

const nolvek_native_api* api = nullptr;
int finalised = 0;

struct counter {
  int count;
  int moves;
};

counter* counter_of(nolvek_value self) { return static_cast<counter*>(api->get_instance_data(self)); }

nolvek_value fail(nolvek_vm* vm, const char16_t* message) {
  api->throw_error(vm, message);
  return api->undefined_value();
}

nolvek_value counter_new(nolvek_vm* vm) {
  nolvek_value self = api->get_arg_n(vm, 0);
  int start = 0;
  if (api->get_arg_count(vm) > 2 && !api->get_int_value(api->get_arg_n(vm, 2), &start))
    return fail(vm, u"parameter 0, expecting integer");
  api->set_instance_data(self, new counter{start, 0});
  return self;
}

nolvek_value counter_add(nolvek_vm* vm) {
  counter* c = counter_of(api->get_arg_n(vm, 0));
  int n = 0;
  if (!c) return fail(vm, u"Counter: not constructed");
  if (!api->get_int_value(api->get_arg_n(vm, 2), &n)) return fail(vm, u"parameter 0, expecting integer");
  c->count += n;
  return api->int_value(c->count);
}

nolvek_value counter_fail(nolvek_vm* vm) { return fail(vm, u"Counter failed on purpose"); }

nolvek_value counter_split(nolvek_vm* vm) {
  counter* c = counter_of(api->get_arg_n(vm, 0));
  if (!c) return fail(vm, u"Counter: not constructed");
  api->set_nth_retval(vm, 1, api->int_value(c->count % 10));
  return api->int_value(c->count / 10);
}

nolvek_value counter_collect(nolvek_vm* vm) {
  api->invoke_gc(vm);
  return api->int_value(finalised);
}

nolvek_value count_get(nolvek_vm*, nolvek_value self) {
  counter* c = counter_of(self);
  return c ? api->int_value(c->count) : api->undefined_value();
}

void count_set(nolvek_vm* vm, nolvek_value self, nolvek_value v) {
  counter* c = counter_of(self);
  int n = 0;
  if (!c || !api->get_int_value(v, &n)) {
    api->throw_error(vm, u"Counter: count takes an integer");
    return;
  }
  c->count = n;
}

nolvek_value label_get(nolvek_vm* vm, nolvek_value) { return api->string_value(vm, u"a counter", 0); }

nolvek_value moves_get(nolvek_vm*, nolvek_value self) {
  counter* c = counter_of(self);
  return api->int_value(c ? c->moves : 0);
}

nolvek_value item_get(nolvek_vm*, nolvek_value self, nolvek_value key) {
  counter* c = counter_of(self);
  int k = 0;
  if (!c || !api->get_int_value(key, &k)) return api->undefined_value();
  return api->int_value(c->count * k);
}

void item_set(nolvek_vm* vm, nolvek_value, nolvek_value, nolvek_value) {
  api->throw_error(vm, u"Counter: items are read-only");
}

nolvek_value next(nolvek_vm*, nolvek_value* position, nolvek_value self, int) {
  counter* c = counter_of(self);
  int at = 0;
  if (!api->get_int_value(*position, &at)) at = 0;
  else ++at;
  if (!c || at >= c->count) return api->nothing_value();
  *position = api->int_value(at);
  return *position;
}

void finalize(nolvek_vm*, nolvek_value self) {
  delete counter_of(self);
  ++finalised;
}

void moved(void* data, nolvek_value) { ++static_cast<counter*>(data)->moves; }

nolvek_method_def methods[] = {
    {nullptr, "this", {counter_new}, nullptr},
    {nullptr, "add", {counter_add}, nullptr},
    {nullptr, "fail", {counter_fail}, nullptr},
    {nullptr, "split", {counter_split}, nullptr},
    {nullptr, "collect", {counter_collect}, nullptr},
    {nullptr, nullptr, {nullptr}, nullptr},
};

nolvek_prop_def properties[] = {
    {nullptr, "count", {count_get}, {count_set}, nullptr},
    {nullptr, "label", {label_get}, {nullptr}, nullptr},
    {nullptr, "moves", {moves_get}, {nullptr}, nullptr},
    {nullptr, nullptr, {nullptr}, {nullptr}, nullptr},
};

nolvek_const_def constants[] = {
    {"LIMIT", {.i = 100}, nolvek_const_int, 0},
    {"RATIO", {.f = 0.5}, nolvek_const_float, 0},
    {"TITLE", {.s = u"sample"}, nolvek_const_string, 0},
    {nullptr, {.i = 0}, 0, 0},
};

const nolvek_class_def counter_class = {
    "Counter", methods, properties, constants, item_get, item_set, finalize, next, moved, nullptr, 0,
};

}  // namespace

extern "C" [[gnu::visibility("default")]] void NolvekLibraryInit(nolvek_vm* vm,
                                                                 const nolvek_native_api* table) {
  api = table;
  api->define_class(vm, &counter_class, 0);
}
