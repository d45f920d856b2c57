/*
 * Turns messages into script errors or host log lines, and makes the script object for a static
 * factory. Arguments are put into messages by text search, never by a printf call, so percent
 * signs inside an argument stay literal.
 */
#include "graphics/native_object.h"

#include <cstring>

#include "graphics/graphics_names.h"
#include "host/base/flags.h"
#include "host/base/host.h"

namespace graphics_binding {

namespace {

std::string with_argument(const char* format, const std::string& argument) {
  std::string text(format);
  size_t at = text.find("%s");
  // Only the first %s is replaced; a format without one comes out unchanged.
  if (at != std::string::npos) text.replace(at, 2, argument);
  return text;
}

}  // namespace

nolvek_value fail(nolvek_vm* vm, const char* message) {
  return nolvek::fail(vm, tool::wstring::from_utf8(message, int(std::strlen(message))).c_str());
}

nolvek_value fail_with(nolvek_vm* vm, const char* format, const std::string& argument) {
  return fail(vm, with_argument(format, argument).c_str());
}

nolvek_value new_object_of(nolvek::kit::call& c, void* native) {
  nolvek::pinned cls(c.vm());
  cls.set(c.self());
  nolvek_value object = nolvek::new_instance(c.vm(), cls.get());
  nolvek::put_native_data(object, native);
  // Reading the pointer back is how a class whose objects cannot hold native data is noticed.
  if (nolvek::native_data(object) == native) return object;
  nolvek::fail(c.vm(), graphics_names::kGraphicsClassRequiredText);
  return 0;
}

void warn(const char* format, const std::string& argument) {
  if (noWarnings) return;
  Host* host = Host::instance();
  if (!host) return;
  std::string line = "Log-W:\t0\t" + with_argument(format, argument) + "\n";
  host->logMessage(line.c_str());
}

}  // namespace graphics_binding
