#pragma once
// The "game2d" group: the game module's classes, found from their VM like
// the graphics group, since the map's natives run in loose scripts' VMs as
// well as in applications'. installGame2dModule gives an application whose
// manifest uses "game2d" the group; makeGame2dModule fills one for a VM of
// its own (the module installed).
#include <memory>

#include "engine/nolvek_api.h"
#include "host/module_groups.h"

// X(slot, register function taking the group and the namespace). A class
// joins the group with one line here; its slot is NAME_slot.
#define QV_GAME2D_CLASSES(X) X(tiled_map, registerTiledMapClass)

class Game2dModule : public ModuleGroupOf<Game2dModule> {
 public:
#define QV_GAME2D_SLOT(slot, fn) slot##_slot,
  enum slot : size_t { QV_GAME2D_CLASSES(QV_GAME2D_SLOT) slot_count };
#undef QV_GAME2D_SLOT
  using ModuleGroupOf::ModuleGroupOf;
  // True for instances of g2TiledMap and of script classes derived from it.
  bool isTiledMap(nolvek_value v) const { return instanceIn(v, tiled_map_slot); }
};

void installGame2dModule();
std::unique_ptr<Game2dModule> makeGame2dModule(nlv::VM& vm);
