// Every method and property (getter and setter) of every native class,
// called with a receiver that is not one of its instances: an instance of
// every other native class (made by `new` where that works without
// arguments, and a bare instance without its native object), plain
// objects, a script class, the class values themselves and numbers. Each
// call must end in a script error, never in a crash or in an answer.
//
// The classes are read from the VM's own tables (its chain of native class
// records and the built-in class slots), so a new class is covered without
// touching this test.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "engine/binding_kit.h"
#include "engine/builtin_registry.h"
#include "engine/error.h"
#include "engine/function.h"
#include "engine/native_args.h"
#include "engine/native_class.h"
#include "engine/object.h"
#include "engine/registration.h"
#include "engine/symbol.h"
#include "engine/vector.h"
#include "engine/vm.h"
#include "tests/services/sensor_script_app.h"

namespace {

using nlv::value;

struct member {
  std::string cls;
  std::string name;
  bool property;
  value entry;
  const nlv::dispatch* record;
};

bool collect_member(nolvek_vm*, nolvek_value key, nolvek_value v, void* tag) {
  auto* out = static_cast<std::vector<std::pair<std::string, value>>*>(tag);
  nlv::value k{key}, entry{v};
  if (!nlv::is_symbol(k)) return true;
  if (!nlv::is_native_function(entry) && !nlv::is_native_property(entry)) return true;
  out->emplace_back(nlv::symbol_name(nlv::symbol_id_of(k)), entry);
  return true;
}

// probeGet(property, receiver) and probeSet(property, receiver, value):
// the property's accessor called with the receiver.
value probe_get(nlv::VM& vm) {
  nlv::native_args args(vm);
  value out = nlv::undefined_value;
  if (!nlv::call_native_getter(vm, args[0], args[1], &out)) return nlv::symbol_value_of("no getter");
  return out;
}

value probe_set(nlv::VM& vm) {
  nlv::native_args args(vm);
  if (!nlv::call_native_setter(vm, args[0], args[1], args[2])) return nlv::symbol_value_of("no setter");
  return nlv::undefined_value;
}

nlv::native_method probes[] = {
    nolvek::kit::method("probeGet", probe_get),
    nolvek::kit::method("probeSet", probe_set),
    {},
};

class ForeignReceiverTest : public ::testing::Test {
 protected:
  ForeignReceiverTest() : app("ui, net, crypto, media, sqlite, zip, sensor, game2d, box2d") {}

  nlv::VM& vm() { return *app.vm; }

  // The native classes of the VM: the records of its chain and the class
  // slots that hold `Type` objects, by name.
  std::vector<const nlv::dispatch*> classes() {
    std::vector<const nlv::dispatch*> out;
    std::set<const nlv::dispatch*> seen;
    for (const nlv::dispatch* d = vm().runtime_records; d; d = d->next_native)
      if (nlv::is_type_object(vm(), d->class_value) && !nlv::is_type_record(d) && seen.insert(d).second)
        out.push_back(d);
#define QV_SLOT(name)                                                   \
  if (const nlv::dispatch* d = nlv::type_object_record(vm(), vm().name##_class)) \
    if (!nlv::is_type_record(d) && seen.insert(d).second) out.push_back(d);
    QV_BUILTIN_CLASS_SLOTS(QV_SLOT)
#undef QV_SLOT
    return out;
  }

  void set_global(const char* name, value v) {
    nolvek::put_prop(&vm(), vm().global_object().bits, vm().symbol(name).bits, v.bits);
  }

  services_testing::script_app app;
};

TEST_F(ForeignReceiverTest, EveryMemberRefusesEveryReceiverOfAnotherClass) {
  ASSERT_NE(app.vm, nullptr);
  nlv::define_global_functions(vm().global_scope(), probes);
  std::vector<const nlv::dispatch*> records = classes();
  // The module groups' classes are there (a check that the table is read).
  std::set<std::string> names;
  for (const nlv::dispatch* d : records) names.insert(d->name);
  for (const char* expected : {"View", "StackLayout", "Timer", "Paint", "b2World", "Database", "Stream"})
    EXPECT_TRUE(names.count(expected)) << expected;

  // The members, and the classes held in a script array so they stay put.
  std::vector<member> members;
  ASSERT_TRUE(qv_host_test::run_script(vm(), u"var classes = []; var receivers = []; var C; var held; var members;"));
  for (const nlv::dispatch* d : records) {
    std::vector<std::pair<std::string, value>> found;
    nolvek::native_api()->for_each_prop(&vm(), d->class_value.bits, collect_member, &found);
    for (auto& [name, entry] : found) members.push_back({d->name, name, nlv::is_native_property(entry), entry, d});
  }
  ASSERT_GT(members.size(), 100u);
  // The entries go to the script in an array: a variable holding a native
  // property would call it when written.
  nolvek_value entries = nolvek::new_array(&vm(), uint32_t(members.size()));
  for (size_t i = 0; i < members.size(); ++i) nolvek::put_elem(&vm(), entries, uint32_t(i), members[i].entry.bits);
  set_global("members", nlv::value{entries});

  // The receivers: per class, `new C()` where it succeeds and a bare
  // instance; then values of no native class.
  struct receiver {
    std::string label;
    const nlv::dispatch* record;  // null for values of no native class
  };
  std::vector<receiver> receivers;
  auto keep = [&](const std::string& label, const nlv::dispatch* record, value v) {
    set_global("held", v);
    ASSERT_TRUE(qv_host_test::run_script(vm(), u"receivers.push(held);"));
    receivers.push_back({label, record});
  };
  for (const nlv::dispatch* d : records) {
    set_global("held", d->class_value);
    ASSERT_TRUE(qv_host_test::run_script(vm(), u"classes.push(held);"));
  }
  for (size_t i = 0; i < records.size(); ++i) {
    const nlv::dispatch* d = records[i];
    std::u16string index = tool::wide_of(std::to_string(i)).c_str();
    if (qv_host_test::run_script(vm(), (u"C = classes[" + index + u"]; receivers.push(new C());").c_str()))
      receivers.push_back({std::string("new ") + d->name, d});
    else
      vm().native_error.clear();
    nolvek_value bare = 0;
    try {
      bare = nolvek::native_api()->create_object(&vm(), d->class_value.bits);
    } catch (const nlv::error_event&) {
      vm().native_error.clear();  // a class that makes no instances of its own
    }
    if (nlv::is_native_object(nlv::value{bare}) && nolvek::native_data(bare) == nullptr)
      keep(std::string("bare ") + d->name, d, nlv::value{bare});
  }
  ASSERT_TRUE(qv_host_test::run_script(vm(), u"class Plain { }"
                                             u"receivers.push({}); receivers.push(new Plain()); receivers.push(Plain);"
                                             u"receivers.push(7); receivers.push(2.5); receivers.push(#sym);"
                                             u"receivers.push(\"text\"); receivers.push(null);"));
  for (const char* label : {"{}", "script object", "script class", "7", "2.5", "#sym", "\"text\"", "null"})
    receivers.push_back({label, nullptr});
  // The class values themselves.
  for (const nlv::dispatch* d : records) keep(std::string("class ") + d->name, nullptr, d->class_value);

  // One call per member and foreign receiver; the answer or the message.
  std::vector<std::string> answered;
  int refused = 0;
  std::vector<std::string> statics;
  for (size_t mi = 0; mi < members.size(); ++mi) {
    const member& m = members[mi];
    std::u16string probed = u"members[" + std::u16string(tool::wide_of(std::to_string(mi)).c_str()) + u"]";
    const void* key = nlv::api_class_key(m.record);
    // A runtime class's static function (Date.now) answers on its own class
    // and takes no receiver: it is left out.
    if (!key && !m.property) {
      set_global("held", m.record->class_value);
      bool ok = qv_host_test::run_script(vm(), (probed + u".call(held, 1, 2, 3, 4);").c_str());
      vm().native_error.clear();
      if (ok) {
        statics.push_back(m.cls + "." + m.name);
        continue;
      }
    }
    for (size_t r = 0; r < receivers.size(); ++r) {
      const receiver& rc = receivers[r];
      if (rc.record && nlv::record_derives_from(rc.record, m.record)) continue;
      nlv::value receiver_value = nlv::array_get(vm(), qv_host_test::global(vm(), "receivers"), int32_t(r));
      // A kit class's own class value is the receiver its class methods (the
      // static factories, ColorFilter.grayscale) take.
      if (key && !m.property && receiver_value.bits == m.record->class_value.bits) continue;
      if (key && nolvek::kit::is_instance(receiver_value.bits,
                                          *static_cast<const nolvek::kit::class_key*>(key)))
        continue;
      std::u16string index = tool::wide_of(std::to_string(r)).c_str();
      std::u16string call = m.property
                                ? u"probeGet(" + probed + u", receivers[" + index + u"]);"
                                : probed + u".call(receivers[" + index + u"], 1, 2, 3, 4);";
      std::vector<std::u16string> calls;
      const nlv::native_property* p = m.property ? nlv::native_property_of(m.entry) : nullptr;
      if (!p || p->getter.plain) calls.push_back(call);
      if (p && p->setter.plain) calls.push_back(u"probeSet(" + probed + u", receivers[" + index + u"], 1);");
      for (const std::u16string& c : calls) {
        bool ok = qv_host_test::run_script(vm(), c.c_str());
        vm().native_error.clear();
        if (ok)
          answered.push_back(m.cls + "." + m.name + (c.find(u"probeSet") == 0 ? " (set)" : "") + " on " + rc.label);
        else
          ++refused;
      }
    }
  }
  EXPECT_GT(refused, 1000);
  std::string static_list;
  for (const std::string& name : statics) static_list += name + " ";
  std::printf("%d refusals; static functions left out: %s\n", refused, static_list.c_str());
  std::string list;
  for (const std::string& a : answered) list += a + "\n";
  EXPECT_TRUE(answered.empty()) << answered.size() << " calls were not refused:\n" << list;
}

}  // namespace
