#pragma once
// Points the font host at the running program's folders and skin: the
// library root, the application's folder and the skin's font list, with
// "Error loading font!" written to the host log as a warning line whatever
// the noWarnings flag says. Called before any text work of the script
// classes; it does nothing while the roots are the ones already used.
void useHostFonts();
