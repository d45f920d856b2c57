# A small application with a text view to edit: a click on it gives it the
# focus, typed characters go in at the caret, backspace deletes, the arrows,
# home and end move the caret, and a status line shows where the caret is.
# A click on the title takes the focus away. Escape (the back key) ends it.
main: main.qv
author: quorvin examples
orientation: portrait
uses: ui
