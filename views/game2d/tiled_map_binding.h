#pragma once
// Registers the script class g2TiledMap in the game module group's slot.
#include "engine/nolvek_api.h"
#include "views/game2d/game2d_module.h"

void registerTiledMapClass(Game2dModule& group, nolvek_value ns);
