// Loading the graphics driver is the slowest part of creating the web view: with a
// software renderer it means loading and setting up a compiler library of 100 MB. Doing
// that on a second thread while the window is made and shown lets the web view find the
// driver ready.
#pragma once

namespace lumvo {

// Loads the driver through a display of its own (no window system, so GTK's connection
// is never touched). Meant to run on its own thread; does nothing where that is unsupported.
void warm_up_graphics_driver();

}  // namespace lumvo
