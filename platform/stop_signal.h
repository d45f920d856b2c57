#pragma once
// Ctrl+C (SIGINT) and termination requests (SIGTERM) as a flag that the
// main loop reads between passes, so the program ends in order: the loop
// stops, the application's code after it runs and everything is closed.
// A second request while the first is still being served ends the program
// at once, as the signal's default action would (a script busy in an
// endless loop never reaches the loop's check).
//
// The audio and video library is told to leave the two signals alone;
// otherwise its start-up would turn them into window events that nothing
// reads without a window.

// Installs the handlers; call before the audio or video library starts.
void catchStopSignals();
// True once a stop signal arrived since the handlers were installed.
bool stopSignalled();
