# A small application that runs without a window: it prints to the console
# and ends by itself.
main: main.qv
author: quorvin examples
orientation: portrait
