#include "graphics/native_object.h"

#include <cstring>

#include "core/codepage.h"
#include "engine/binding_kit.h"
#include "graphics/graphics_names.h"
#include "host/base/flags.h"
#include "host/base/host.h"

namespace graphics_binding {

namespace {

std::string with_argument(const char* format, const std::string& argument) {
  std::string text(format);
  size_t at = text.find("%s");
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

void fail_destroyed(nolvek_vm* vm) { fail(vm, graphics_names::kObjectAlreadyDestroyed); }

void* native_object(nolvek_vm* vm, nolvek_value self, GraphicsModule::slot slot) {
  GraphicsModule* group = module_of(vm);
  void* native = group && group->isInstance(self, slot) ? nolvek::native_data(self) : nullptr;
  if (!native) fail_destroyed(vm);
  return native;
}

void* argument_object(nolvek_vm* vm, nolvek_value v, GraphicsModule::slot slot, const char* not_instance) {
  GraphicsModule* group = module_of(vm);
  if (!group || !group->isInstance(v, slot)) {
    fail(vm, not_instance);
    return nullptr;
  }
  void* native = nolvek::native_data(v);
  if (!native) fail_destroyed(vm);
  return native;
}

nolvek_value new_object_of(nolvek_vm* vm, const nolvek::pinned& cls, void* native) {
  nolvek_value object = nolvek::new_instance(vm, cls.get());
  nolvek::put_native_data(object, native);
  if (nolvek::native_data(object) == native) return object;
  fail(vm, graphics_names::kGraphicsClassRequired);
  return 0;
}

int symbol_choice(nolvek_vm* vm, nolvek_value v, std::span<const char* const> vocabulary, const char* not_symbol,
                  const char* unknown) {
  int found = nolvek::kit::find_choice(v, vocabulary);
  if (found == -2) fail(vm, not_symbol);
  if (found == -1) fail(vm, unknown);
  return found < 0 ? -1 : found;
}

nolvek_value symbol_of(std::span<const char* const> vocabulary, int value) {
  const char* name = graphics_names::name_of(vocabulary, value);
  return name ? nolvek::make_symbol(name) : nolvek::make_undefined();
}

std::string utf8_of(const tool::wstring& text) {
  tool::string narrow = tool::ansi_from_wide(text.c_str(), text.length());
  return std::string(narrow.c_str(), size_t(narrow.length()));
}

void warn(const char* format, const std::string& argument) {
  if (noWarnings) return;
  Host* host = Host::instance();
  if (!host) return;
  std::string line = "Log-W:\t0\t" + with_argument(format, argument) + "\n";
  host->logMessage(line.c_str());
}

}  // namespace graphics_binding
