// The physics tests count operator new as well (core/alloc_fail.h), so the
// memory-failure tests reach the joint records, gear lists and body links
// the physics module makes with it.
#define QV_COUNT_NEW 1
#include "tools/alloc_fail_new.cpp"
