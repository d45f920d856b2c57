// Process-wide switches set from the command line; the engine only reads them.
#pragma once

// Set when the t option is "debug": the collector and the classes write
// their statistics lines.
extern unsigned char verbose;
// Set when the t option is "nowarn": natives skip their warning lines.
extern unsigned char noWarnings;
// Set when the w option is "nowindow": no main window and no display
// surface are made.
extern unsigned char noWindow;
