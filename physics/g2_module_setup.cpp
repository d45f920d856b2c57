// Puts the game module's class (g2TiledMap) into every new VM of an
// application whose manifest uses "game2d", and into the development
// runner's. Linking the physics library pulls this file in (see
// CMakeLists.txt), so the filler is in place before the first VM is made.
#include "host/module_groups.h"
#include "physics/tiled_map_binding.h"

extern "C" const bool qv_game2d_classes_installed = [] {
  moduleFillers().game2d = [](Game2dModule& group, nlv::value ns) { registerTiledMapClass(group, ns.bits); };
  return true;
}();
