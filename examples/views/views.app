# A small application with a window of views: a stack of three panels, a
# board that follows the pointer and a marker moved by the arrow keys.
# Escape (the device's back key) ends it.
main: main.qv
author: quorvin examples
orientation: portrait
uses: ui
