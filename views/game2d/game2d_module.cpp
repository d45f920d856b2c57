// The game module's installer: it makes and fills the "game2d" group from
// the class list of views/game2d/game2d_module.h.
#include "views/game2d/game2d_module.h"
#include "views/game2d/tiled_map_binding.h"

namespace {

std::unique_ptr<ModuleGroup> make_group(nlv::VM& vm, nlv::value) { return makeGame2dModule(vm); }

}  // namespace

std::unique_ptr<Game2dModule> makeGame2dModule(nlv::VM& vm) {
  auto group = std::make_unique<Game2dModule>(&vm);
#define QV_GAME2D_FILL(slot, fn) fn(*group, 0);
  QV_GAME2D_CLASSES(QV_GAME2D_FILL)
#undef QV_GAME2D_FILL
  return group;
}

void installGame2dModule() { installGroup<Game2dModule>(u"game2d", make_group); }
