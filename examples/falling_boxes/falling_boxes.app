# Falling boxes on a tiled level: a tile map draws the level, a physics
# world of the same shape drops boxes and balls onto its ground and ledges,
# a pendulum swings from a hinge, and the world's debug drawing shows the
# bodies over the tiles. The back key ends it.
main: main.qv
author: quorvin examples
orientation: portrait
uses: ui, game2d, box2d
