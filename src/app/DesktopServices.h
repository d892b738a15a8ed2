#pragma once

#include "AppServices.h"

class TaskbarPresence;

// The desktop backend of every service the application model uses: X11, AT-SPI, the Secret
// Service, the notification server, XDG autostart, DeepL over the network.
namespace DesktopServices {

// Built in the model's order of needs; `taskbar` carries the Dock-icon choice.
AppServices make(TaskbarPresence& taskbar);

} // namespace DesktopServices
