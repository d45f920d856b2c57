// The class reference of docs/reference: loads an empty application once
// with no module group and once with each group in its manifest's "uses:"
// line, walks the global namespace of each one's VM and writes, per group,
// the classes, functions and values that group adds: each class's base, whether
// scripts can construct it, its methods, properties and constants, read
// from the members registered on the class values themselves.
//   qv_reference FOLDER     writes FOLDER/README.md and FOLDER/GROUP.md
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/utf8.h"
#include "engine/dispatch.h"
#include "engine/native_class.h"
#include "engine/property_enumerator.h"
#include "engine/roots.h"
#include "engine/stream_string.h"
#include "engine/vm.h"
#include "host/application.h"
#include "host/host_bindings.h"
#include "host/shell_host.h"
#include "tools/installed_modules.h"

namespace {

namespace fs = std::filesystem;

struct group_info {
  const char* name;  // the word of the manifest's "uses:" line; empty: always there
  const char* title;
};

// The empty entry has to stay first: main loads groups[0] as the baseline that is subtracted from
// each other group. The order here is also the order of the index in README.md.
const group_info groups[] = {
    {"", "Always available"},
    {"ui", "ui: the window, views and timers"},
    {"game2d", "game2d: tiled maps"},
    {"box2d", "box2d: physics"},
    {"sqlite", "sqlite: databases"},
    {"zip", "zip: archives"},
    {"crypto", "crypto: hashes and encryption"},
    {"net", "net: web requests"},
    {"media", "media: sound"},
    {"sensor", "sensor: sensors and position"},
};

// Prints the value as the VM itself would into a string stream, then converts that text to UTF-8.
// Serves for member names as well as for the values of constants.
std::string text_of(nlv::VM& vm, nlv::value v) {
  nlv::string_stream s;
  nlv::put_value(vm, v, s);
  tool::wstring t = s.text();
  tool::string u = tool::utf8_string(t.c_str(), t.length());
  return std::string(u.c_str(), u.length());
}

// Sorted containers, so the written pages do not depend on the order in which the VM enumerates
// members.
struct class_info {
  std::string base;
  bool constructible = false;
  std::set<std::string> methods, properties;
  std::map<std::string, std::string> constants;
};

// One VM's global names: its functions, and its classes (with those inside
// classes and namespaces, named "Outer.Inner").
struct globals {
  std::set<std::string> functions, values;
  std::map<std::string, class_info> classes;
};

// Classes, namespaces and the Math object, whose members are listed like a
// class's.
bool is_class_value(nlv::VM& vm, nlv::value v) {
  return nlv::is_class(v) || nlv::heap_record_is(v, &nlv::namespace_dispatch) ||
         nlv::heap_record_is(v, &nlv::math_dispatch) || nlv::type_object_record(vm, v) != nullptr;
}

bool is_method_member(nlv::value v) {
  return nlv::is_native_function(v) || nlv::heap_record_is(v, &nlv::function_dispatch);
}

bool is_property_member(nlv::value v) {
  return nlv::is_native_property(v) || nlv::heap_record_is(v, &nlv::property_dispatch);
}

// Fills the entry for one class, then calls itself for the classes found inside it. The entry is
// made before any member is seen, so a class without members is still listed.
void read_class(nlv::VM& vm, const std::string& name, nlv::value cls, globals& out, int depth) {
  class_info& info = out.classes[name];
  if (const nlv::dispatch* record = nlv::type_object_record(vm, cls)) {
    const nlv::dispatch* base = record->native_base;
    // A record that names itself as its base, or a base without a name, leaves the base empty and
    // the page then prints no "Derived from".
    if (base && base != record && base->name) info.base = base->name;
  }
  // Nested classes are only collected during the walk and read after it, each held by a pinned
  // handle in the meantime.
  std::vector<std::pair<std::string, std::unique_ptr<nlv::pinned>>> inner;
  nlv::property_enumerator members(vm, cls);
  nlv::value key, v;
  while (members.next(key, v)) {
    std::string member = text_of(vm, key);
    // A member called "this" is taken as the sign of a constructor and is not listed among the
    // methods.
    if (member == "this") {
      info.constructible = true;
    } else if (is_method_member(v)) {
      info.methods.insert(member);
    } else if (is_property_member(v)) {
      info.properties.insert(member);
    } else if (is_class_value(vm, v) && depth < 3) {
      // The depth limit ends the recursion even if a member refers back to an enclosing class. A
      // global class has depth 0, so A.B.C.D at depth 3 is the deepest one read; a class value
      // inside it falls through to the constants.
      inner.emplace_back(member, std::make_unique<nlv::pinned>(&vm, v));
    } else if (member != "prototype" && member != "className") {
      info.constants[member] = text_of(vm, v);
    }
  }
  for (auto& [member, held] : inner) read_class(vm, name + "." + member, held->get(), out, depth + 1);
}

// Sorts the global names into functions, classes and other values. Of the other values only the
// name is kept, and classes are read once the walk over the namespace is over.
globals read_globals(nlv::VM& vm) {
  globals out;
  std::vector<std::pair<std::string, std::unique_ptr<nlv::pinned>>> classes;
  nlv::property_enumerator names(vm, vm.global_scope().ns);
  nlv::value key, v;
  while (names.next(key, v)) {
    std::string name = text_of(vm, key);
    if (is_method_member(v))
      out.functions.insert(name);
    else if (is_class_value(vm, v))
      classes.emplace_back(name, std::make_unique<nlv::pinned>(&vm, v));
    else
      out.values.insert(name);
  }
  for (auto& [name, held] : classes) read_class(vm, name, held->get(), out, 0);
  return out;
}

// Loads an empty application whose manifest uses the group.
bool load_with(const group_info& group, globals& out) {
  // The process id keeps two runs at the same time out of each other's folder, and the removal
  // clears what an earlier run with the same id left.
  fs::path folder = fs::temp_directory_path() / ("qv_reference_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "reference");
  // The stream is a temporary, so the file is closed and written out at the end of this statement,
  // before the host reads it.
  std::ofstream(folder / "reference.app") << "main: main.qv\nuses: " << group.name << "\n";
  std::ofstream(folder / "reference" / "main.qv") << "\n";
  nlv::string_stream log;
  quorvin::HostConfig config;
  std::string base = folder.string() + "/";
  config.baseFolder = tool::wstring::from_utf8(base.data(), int(base.size()));
  config.manifestName = u"reference.app";
  config.console = &log;
  config.settingsPath = (folder / "quorvin.ini").string();
  quorvin::Host* host = quorvin::Host::create(config);
  bool loaded = host->loadApplication() && host->app() && host->app()->vm();
  // Must come before the host is destroyed, since it reads the live VM. The result holds only
  // strings, so it stays valid afterwards.
  if (loaded) out = read_globals(*host->app()->vm());
  // Reached after a failed load too, so that the next group starts with a new host and no folder
  // stays behind.
  quorvin::Host::destroy();
  fs::remove_all(folder);
  return loaded;
}

// Quotes each name and puts a comma before all but the first. An empty set gives an empty string,
// which is why the callers test for that first.
std::string list(const std::set<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "`" : ", `") + n + "`";
  return s;
}

// Expects the names of the baseline to be taken out of "added" already, except for the baseline's
// own page.
void write_group(std::ostream& md, const group_info& group, const globals& added) {
  md << "# " << group.title << "\n\n";
  if (*group.name)
    md << "Classes an app gets with `uses: " << group.name << "` in its manifest.\n";
  else
    md << "Classes every app and every loose script gets, with no `uses:` line.\n";
  if (!added.functions.empty()) md << "\nGlobal functions: " << list(added.functions) << ".\n";
  if (!added.values.empty()) md << "\nGlobal values: " << list(added.values) << ".\n";
  for (const auto& [name, info] : added.classes) {
    md << "\n## " << name << "\n";
    std::string about;
    if (!info.base.empty() && info.base != "CObject") about += "Derived from `" + info.base + "`. ";
    if (info.constructible) about += "Constructor: `new " + name + "(...)`.";
    if (!about.empty()) md << "\n" << about << "\n";
    // The blank line that opens the Markdown list, written only when at least one item follows.
    if (!info.methods.empty() || !info.properties.empty() || !info.constants.empty()) md << "\n";
    if (!info.methods.empty()) md << "- methods: " << list(info.methods) << "\n";
    if (!info.properties.empty()) md << "- properties: " << list(info.properties) << "\n";
    for (const auto& [c, v] : info.constants) md << "- constant `" << c << "` = `" << v << "`\n";
  }
}

}  // namespace

// Returns 2 for wrong usage, 1 when an application does not load, and 0 once the index and each
// group's page are written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qv_reference FOLDER\n");
    return 2;
  }
  installHostBindings();
#define QV_INSTALL(installer) installer();
  // Both arguments run the installer, so modules that only an application can use are installed as
  // well, before the first host is made.
  QV_INSTALLED_MODULES(QV_INSTALL, QV_INSTALL)
#undef QV_INSTALL
  fs::path out = argv[1];
  fs::create_directories(out);
  globals always;
  if (!load_with(groups[0], always)) {
    std::fprintf(stderr, "qv_reference: the empty application did not load\n");
    return 1;
  }
  std::ofstream index(out / "README.md");
  index << "# Class reference\n\n"
           "Written by tools/class_reference.cpp from the classes the program registers; a test fails\n"
           "when this folder differs from what it writes. Methods are listed by name: their arguments\n"
           "are in the guide's chapters. Each group is named by the word of the manifest's `uses:` line\n"
           "that brings it.\n\n";
  for (const group_info& group : groups) {
    globals with;
    if (!*group.name) {
      // The baseline was loaded above and is copied here, with nothing subtracted.
      with = always;
    } else {
      if (!load_with(group, with)) {
        std::fprintf(stderr, "qv_reference: the application using %s did not load\n", group.name);
        return 1;
      }
      // The subtraction goes by name alone: a class present in both loads is dropped whole. Inner
      // classes are entries of their own, such as "Outer.Inner", and are matched separately.
      for (const std::string& f : always.functions) with.functions.erase(f);
      for (const std::string& v : always.values) with.values.erase(v);
      for (const auto& entry : always.classes) with.classes.erase(entry.first);
    }
    std::string file = std::string(*group.name ? group.name : "always") + ".md";
    std::ofstream md(out / file);
    write_group(md, group, with);
    std::vector<std::string> names;
    for (const auto& entry : with.classes) names.push_back(entry.first);
    // The count takes in nested classes and namespaces, since each has its own entry in the map.
    index << "- [" << group.title << "](" << file << "): " << names.size() << " classes\n";
  }
  return 0;
}
