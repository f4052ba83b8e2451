// The program's main routine: one copy only, the data modules in their
// order, the cashier window as the main window, then the message loop.
#pragma once

// The single-instance mutex and the application's first title.
extern const char* const QuillaMutexName;

// Runs the program; returns the process exit code.
int QuillaMain();
