// Run-time loading of shared libraries through the dynamic linker.
#include "platform/shared_library.h"

#include <dlfcn.h>

void* openSharedLibrary(const std::string& path) {
  if (path.empty() || path[0] != '/') return nullptr;
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* sharedLibrarySymbol(void* library, const char* name) {
  return library ? dlsym(library, name) : nullptr;
}

void closeSharedLibrary(void* library) {
  if (library) dlclose(library);
}
