# Star catcher: catch the falling stars in the basket with the arrow keys or
# the pointer; three stars on the ground end the game. Enter starts a game,
# Escape ends the app. The best scores stay in data://scores.db.
main: main.qv
author: quorvin examples
orientation: portrait
uses: ui, game2d, box2d, sqlite, media
