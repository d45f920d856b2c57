# A long list in a scroll view: a hundred rows, each marked with its number
# in binary, dragged and flung with the pointer. A tap on a row marks it;
# the bar at the top shows how far the list is scrolled. Escape (the
# device's back key) ends it.
main: main.qv
author: quorvin examples
orientation: portrait
uses: ui
