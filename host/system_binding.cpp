// The script class System: reads each native's arguments, calls the native
// half (host/system_services.h, host/dialogs.h, host/webcam.h) and makes the
// result. Every member is used on the class itself; the class keeps no data.
#include "host/system_binding.h"

#include <cstring>

#include "core/os_name.h"
#include "engine/binding_kit.h"
#include "engine/builtin_classes.h"
#include "engine/dispatch.h"
#include "engine/error.h"
#include "engine/function.h"
#include "engine/member_access.h"
#include "engine/native_args.h"
#include "engine/object.h"
#include "engine/resolve.h"
#include "host/application.h"
#include "engine/roots.h"
#include "engine/string_obj.h"
#include "engine/symbol.h"
#include "engine/vm.h"
#include "host/base/execute.h"
#include "host/base/locale_names.h"
#include "host/base/tick_count.h"
#include "host/base/virtual_path.h"
#include "host/clock.h"
#include "host/dialogs.h"
#include "host/shell_host.h"
#include "host/system_services.h"
#include "host/webcam.h"

namespace {

using nlv::value;
using nlv::VM;

// ---- arguments ----------------------------------------------------------------

int script_args(VM& vm) { return nlv::native_args(vm).argc(); }
value script_arg(VM& vm, int i) { return nlv::native_args(vm)[i]; }

// A required string: missing raises the argument-count error, another kind
// the wrong-type error.
tool::wstring string_arg(VM& vm, int i) {
  nlv::string_span s = nlv::native_args(vm).string(i);
  return tool::wstring(s.units, s.length);
}

// An optional string: empty when left out.
tool::wstring optional_string(VM& vm, int i) { return i < script_args(vm) ? string_arg(vm, i) : tool::wstring(); }

// A symbol's name; another kind raises the wrong-type error naming "symbol".
tool::string symbol_arg(VM& vm, int i) {
  value v = nlv::native_args(vm).any(i);
  if (!nlv::is_symbol(v) || v == nlv::undefined_value || v == nlv::null_value || nlv::is_bool(v) ||
      v == nlv::nothing_value)
    vm.throw_wrong_type_expected(v, "symbol");
  return nlv::text_of(v).utf8();
}

void require_feature(VM& vm, uint32_t flag, const char* name) {
  if (!(vm.flags & flag)) vm.throw_error(nlv::error_not_available, name);
}

value make_text(VM& vm, const tool::wstring& text) { return nlv::make_string_from_tool(vm, text); }
value make_symbol(const tool::string& name) { return nlv::symbol_value_of(name.c_str()); }
value make_bool(bool b) { return b ? nlv::true_value : nlv::false_value; }

quorvin::Host* host() { return quorvin::Host::instance(); }

// ---- methods ------------------------------------------------------------------

value message_box(VM& vm) { return make_bool(showMessageBox(optional_string(vm, 0))); }

value scan_files(VM& vm) {
  require_feature(vm, nlv::vm_allow_files, "FILE IO");
  tool::wstring pattern = optional_string(vm, 0);
  bool has_callback = script_args(vm) >= 2;
  value callback = has_callback ? script_arg(vm, 1) : nlv::undefined_value;
  if (has_callback && !nlv::value_is_type(callback, &nlv::function_dispatch))
    vm.throw_wrong_type_expected(callback, "function");
  std::vector<nlv::folder_item> entries = scanFiles(pattern);
  if (has_callback) {
    nlv::pinned fn(&vm, callback);
    for (const nlv::folder_item& e : entries) {
      value argv[2] = {make_text(vm, e.name), nlv::int_value(int32_t(e.flags))};
      value go = vm.call_with_argv(nlv::null_value, fn.get(), 2, argv);
      if (!vm.to_bool(go)) break;
    }
  }
  return nlv::int_value(int32_t(entries.size()));
}

value sleep_ms(VM& vm) {
  nlv::native_args(vm).require(1, 1);
  value ms = script_arg(vm, 0);
  if (!nlv::is_int(ms)) vm.throw_wrong_type(ms);
  Clock& clock = host() ? host()->clock() : systemClock();
  clock.sleep(nlv::int_of(ms));
  return nlv::undefined_value;
}

value home(VM& vm) {
  require_feature(vm, nlv::vm_allow_sys_info, "SYS INFO");
  return make_text(vm, systemHome());
}

value path(VM& vm) {
  require_feature(vm, nlv::vm_allow_sys_info, "SYS INFO");
  tool::string name = symbol_arg(vm, 0);
  int code = specialFolderCode(name.c_str());
  if (code < 0) {
    tool::string text("#");
    text += name;
    text += " is not a valid name";
    vm.throw_error(nlv::error_text, text.c_str());
  }
  return make_text(vm, systemPath(code));
}

// The text of an object's property; empty when absent or not text.
tool::wstring text_prop(VM& vm, value obj, const char* name) {
  value v = nlv::undefined_value;
  if (!nlv::get_property(vm, obj, vm.symbol(name), &v)) return tool::wstring();
  return nlv::text_of(v);
}

bool has_prop(VM& vm, value obj, const char* name) {
  value v = nlv::undefined_value;
  return nlv::get_property(vm, obj, vm.symbol(name), &v) && v != nlv::undefined_value;
}

tool::wstring resolved(const tool::wstring& path) {
  tool::wstring p = path;
  resolveVirtualPath(p, false);
  return p;
}

value take_image(VM& vm, value options) {
  nlv::pinned keep(&vm, options);
  tool::wstring file = text_prop(vm, options, "file");
  value callback = nlv::undefined_value;
  nlv::get_property(vm, keep.get(), vm.symbol("callback"), &callback);
  nlv::pinned fn(&vm, callback);
  bool taken = takeWebcamSnapshot(resolved(file));
  if (nlv::value_is_type(fn.get(), &nlv::function_dispatch)) {
    value arg = taken ? make_text(vm, file) : nlv::null_value;
    vm.call_with_argv(keep.get(), fn.get(), 1, &arg);
  }
  return make_bool(taken);
}

bool no_window(const char* action) {
  if (quorvin::Host* h = host()) h->logWarning("%s needs a window; there is none", action);
  return false;
}

value exec(VM& vm) {
  value what = script_args(vm) > 0 ? script_arg(vm, 0) : nlv::undefined_value;
  if (nlv::value_is_type(what, &nlv::string_dispatch)) {
    tool::wstring program = nlv::text_of(what);
    return make_bool(executeAndWait(program, optional_string(vm, 1), optional_string(vm, 2)));
  }
  if (!nlv::is_heap_ref(what)) return nlv::false_value;
  tool::wstring command = text_prop(vm, what, "command");
  if (command == u"call-to") {
    if (!has_prop(vm, what, "phone")) return nlv::false_value;
    return make_bool(showCallDialog(text_prop(vm, what, "phone")));
  }
  if (command == u"mail-to") {
    return make_bool(showMailDialog(text_prop(vm, what, "to"), text_prop(vm, what, "cc"), text_prop(vm, what, "bcc"),
                                    text_prop(vm, what, "subject"), text_prop(vm, what, "body"),
                                    resolved(text_prop(vm, what, "attachments"))));
  }
  if (command == u"sms-to") return make_bool(showSmsDialog(text_prop(vm, what, "to"), text_prop(vm, what, "text")));
  if (command == u"take-image") return take_image(vm, what);
  if (command == u"show-image") return make_bool(no_window("show-image"));
  if (command == u"record-video") return make_bool(no_window("record-video"));
  if (command == u"play-video") return make_bool(no_window("play-video"));
  if (command == u"backup") {
    if (quorvin::Host* h = host()) h->backup(resolved(text_prop(vm, what, "file")));
    return nlv::false_value;
  }
  if (command == u"open-url") {
    if (quorvin::Host* h = host()) h->openUrl(text_prop(vm, what, "url"));
    return nlv::false_value;
  }
  return nlv::false_value;
}

value is_file(VM& vm) { return make_bool(systemIsFile(optional_string(vm, 0))); }
value is_dir(VM& vm) { return make_bool(systemIsDir(optional_string(vm, 0))); }
value delete_file(VM& vm) { return make_bool(systemDeleteFile(optional_string(vm, 0))); }
value delete_dir(VM& vm) { return make_bool(systemDeleteDir(optional_string(vm, 0))); }
value copy_file(VM& vm) {
  tool::wstring from = optional_string(vm, 0), to = optional_string(vm, 1);
  bool overwrite = script_args(vm) > 2 && script_arg(vm, 2) != nlv::false_value;
  return make_bool(systemCopyFile(from, to, overwrite));
}
value file_size(VM& vm) { return nlv::int_value(systemFileSize(optional_string(vm, 0))); }
value create_dir(VM& vm) { return make_bool(systemCreateDir(optional_string(vm, 0))); }
value reset_application_data(VM&) { return nlv::false_value; }

value request_keyboard(VM& vm) {
  quorvin::Host* h = host();
  if (!h) return nlv::undefined_value;
  value callback = script_args(vm) > 0 ? script_arg(vm, 0) : nlv::undefined_value;
  tool::string type = script_args(vm) > 1 ? symbol_arg(vm, 1) : tool::string("default");
  tool::wstring text = optional_string(vm, 2);
  int code = keyboardTypeCode(type.c_str());
  if (code < 0) vm.throw_error(nlv::error_text, "Unsupported keyboard type");
  if (!nlv::value_is_type(callback, &nlv::function_dispatch)) vm.throw_wrong_type_expected(callback, "function");
  return make_bool(h->requestKeyboard(code, text));
}

value hide_keyboard(VM&) {
  quorvin::Host* h = host();
  return h ? make_bool(h->hideKeyboard()) : nlv::undefined_value;
}

value emulator(VM& vm) {
  tool::wstring name = string_arg(vm, 0);
  tool::wstring v;
  return emulatorSetting(name, v) ? make_text(vm, v) : nlv::undefined_value;
}

// ---- properties ---------------------------------------------------------------

value locale_part(bool language) {
  tool::string lang, land;
  localeNames(lang, land, true);
  return make_symbol(language ? lang : land);
}

value get_language(VM&, value) { return locale_part(true); }
value get_country(VM&, value) { return locale_part(false); }
value get_tick(VM&, value) { return nlv::int_value(int32_t(uint32_t(tickCount()))); }

template <double FrameStatistics::*field>
value get_stat(VM&, value) {
  quorvin::Host* h = host();
  return nlv::float_value(h ? h->stats().*field : 0.0);
}

value get_width(VM& vm, value) {
  if (!host()) vm.throw_error(nlv::error_text, "UI envirment is not created!");
  return nlv::int_value(host()->screenWidth());
}
value get_height(VM& vm, value) {
  if (!host()) vm.throw_error(nlv::error_text, "UI envirment is not created!");
  return nlv::int_value(host()->screenHeight());
}
value get_public_key(VM&, value) { return host() ? make_symbol(host()->publicKey()) : nlv::undefined_value; }
value get_device_id(VM&, value) { return host() ? make_symbol(host()->deviceId()) : nlv::undefined_value; }
value get_application_id(VM&, value) {
  return host() ? make_symbol(host()->applicationId()) : nlv::undefined_value;
}
value get_os_name(VM& vm, value) {
  const char* name = tool::os_name(tool::os_id());
  return nlv::make_string_from_utf8(vm, name, int32_t(std::strlen(name)));
}
value get_os_version(VM&, value) { return nlv::int_value(tool::os_id()); }
value get_dir_sep(VM& vm, value) { return make_text(vm, u"/"); }
value get_is_tablet(VM&, value) { return make_bool(host() && host()->isTablet()); }
value get_is_debug(VM&, value) { return make_bool(host() ? host()->isDebug() : false); }

// ---- tables -------------------------------------------------------------------

namespace kit = nolvek::kit;

nlv::native_method methods[] = {
    kit::method("messageBox", message_box),
    kit::method("scanFiles", scan_files),
    kit::method("sleep", sleep_ms),
    kit::method("home", home),
    kit::method("path", path),
    kit::method("exec", exec),
    kit::method("isFile", is_file),
    kit::method("isDir", is_dir),
    kit::method("deleteFile", delete_file),
    kit::method("deleteDir", delete_dir),
    kit::method("copyFile", copy_file),
    kit::method("getFileSize", file_size),
    kit::method("createDir", create_dir),
    kit::method("resetApplicationData", reset_application_data),
    kit::method("requestKeyboard", request_keyboard),
    kit::method("hideKeyboard", hide_keyboard),
    kit::method("emulator", emulator),
    {},
};

nlv::native_property properties[] = {
    kit::property("language", get_language),
    kit::property("country", get_country),
    kit::property("tick", get_tick),
    kit::property("avgFPS", get_stat<&FrameStatistics::avgFPS>),
    kit::property("minFPS", get_stat<&FrameStatistics::minFPS>),
    kit::property("maxFPS", get_stat<&FrameStatistics::maxFPS>),
    kit::property("avgRender", get_stat<&FrameStatistics::avgRender>),
    kit::property("minRender", get_stat<&FrameStatistics::minRender>),
    kit::property("maxRender", get_stat<&FrameStatistics::maxRender>),
    kit::property("width", get_width),
    kit::property("height", get_height),
    kit::property("publicKey", get_public_key),
    kit::property("deviceId", get_device_id),
    kit::property("applicationId", get_application_id),
    kit::property("OSName", get_os_name),
    kit::property("OSVersion", get_os_version),
    kit::property("dirSep", get_dir_sep),
    kit::property("IS_TABLET", get_is_tablet),
    kit::property("IS_DEBUG", get_is_debug),
    {},
};

}  // namespace

// Members go in through the class's own set-property hook, as the engine's
// built-in classes do; the class is held in a protected cell while they do,
// since each entry may allocate.
void registerSystemClass(VM& vm) {
  value cls = nlv::make_class(vm, nlv::undefined_value, nlv::symbol_value_of("System"));
  nlv::protect1 keep(vm, &cls);
  nlv::define_variable(vm, nlv::symbol_value_of("System"), cls);
  for (const nlv::native_method* m = methods; m->name; ++m)
    nlv::record_of(cls)->set_property(vm, cls, nlv::symbol_value_of(m->name), nlv::native_entry_value(m));
  for (const nlv::native_property* p = properties; p->name; ++p)
    nlv::record_of(cls)->set_property(vm, cls, nlv::symbol_value_of(p->name), nlv::native_entry_value(p));
  const struct {
    const char* name;
    value v;
  } constants[] = {
      {"IS_READONLY", nlv::int_value(1)},
      {"IS_DIR", nlv::int_value(2)},
      {"IS_HIDDEN", nlv::int_value(4)},
      {"IS_SYSTEM", nlv::int_value(8)},
      {"OS_VERSION", nlv::int_value(tool::os_id())},
      {"OS_NAME", nlv::symbol_value_of(tool::os_name(tool::os_id()))},
      {"IS_EMULATOR", nlv::true_value},
      {"IS_RT_DEBUG", nlv::false_value},
  };
  for (const auto& c : constants) nlv::class_define_member(vm, cls, nlv::symbol_value_of(c.name), c.v);
}

namespace {

// "Quorvin" has only its name: the namespace of the user-interface classes.
nlv::value define_quorvin(VM& vm) {
  value cls = nlv::make_class(vm, nlv::undefined_value, nlv::symbol_value_of("Quorvin"));
  nlv::protect1 keep(vm, &cls);
  nlv::define_variable(vm, nlv::symbol_value_of("Quorvin"), cls);
  return cls;
}

}  // namespace

void installSystemClass() {
  nlv::vm_setup_entry(nlv::setup_system) = registerSystemClass;
  quorvin::defineQuorvinClass = define_quorvin;
}
