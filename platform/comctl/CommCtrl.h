// Registration of the platform's control window classes.
#pragma once

// Registers every control window class of this library with the window
// system; safe to call more than once. Creating a window of one of these
// classes registers them on first use as well.
void InitCommonControls();
