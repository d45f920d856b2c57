/* A shared library without the plug-in entry point: loading it must fail.
 * It is written in C so that the build proves the published header is C. */
#include "engine/nolvek_api.h"

__attribute__((visibility("default"))) int nolvek_not_a_plugin(void) {
  nolvek_class_def def = {0};
  return def.name == 0 && sizeof(nolvek_native_api) == NOLVEK_API_SLOTS * sizeof(void*);
}
