# comment
MAIN : x.qv
:bad
no colon
