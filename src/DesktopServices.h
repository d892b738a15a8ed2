#pragma once

#include "AppServices.h"

class EwmhTaskbarPresence;

// The desktop backend of every service the application model uses: X11, AT-SPI, the Secret
// Service, the notification server, XDG autostart, DeepL over the network.
namespace DesktopServices {

// Built in the model's order of needs; `taskbar` carries the Dock-icon choice.
AppServices make(EwmhTaskbarPresence& taskbar);

} // namespace DesktopServices
