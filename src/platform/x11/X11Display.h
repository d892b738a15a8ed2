#pragma once

#include <QString>

// Whether the X server named by DISPLAY answers, checked before the application object exists
// (Qt aborts the process when it cannot connect).
namespace X11Display {

// Empty when an X display can be opened; otherwise the French reason to print.
QString unavailabilityReason();

} // namespace X11Display
