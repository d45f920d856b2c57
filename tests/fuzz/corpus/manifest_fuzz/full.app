main: main.qv
author: Ann
orientation: landscape-right
uses: ui, net, box2d
