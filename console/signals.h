// The signals the game answers. The handlers only note what came and wake
// the key read through a pipe; the work is done by the normal code paths:
//   SIGHUP, SIGTERM, SIGINT, SIGQUIT  stop: the next key read throws
//                                     InputClosed, and the program leaves
//                                     through its exit path (the hand-off);
//   SIGTSTP                           suspend at the next key read, with the
//                                     terminal given back first;
//   SIGWINCH                          the terminal changed size: repaint.
// A signal that arrives while no key is awaited is acted on at the next read.
#pragma once

namespace console::signals {

// Installs the handlers. Called before the screen starts, so that curses
// installs none of its own. A signal the program was started with ignored
// (nohup, a shell without job control) stays ignored.
void install();

// The stop signal received (SIGTERM, ...), or 0. Once set it stays set.
int stopSignal();
// Whether a suspend or a size change came since the last call; clears it.
bool takeSuspend();
bool takeResize();

// Readable after any handled signal, for poll(); -1 before install().
int wakeFd();
// Empties the wake pipe once its news have been taken.
void drainWake();

// Stops the process as the terminal's suspend key asks, with the default
// action; returns once the process is continued.
void suspendProcess();

// For a program whose caller must tell a stop from a normal end (title):
// once the terminal is given back, ends the process by the stop signal it
// received, with that signal's default action. Returns when none came.
// SIGQUIT writes no core: the game's folder is no place for one.
void endByStopSignal();

// Forgets what was received (tests that raise signals).
void forget();

}  // namespace console::signals
