/*
 * Defines the switches, zero at start, so each is off until set.
 */
#include "host/base/flags.h"

unsigned char verbose = 0;
unsigned char noWarnings = 0;
unsigned char noWindow = 0;
