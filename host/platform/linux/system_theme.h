// The system's light or dark preference on Linux: the freedesktop settings portal's
// color-scheme over D-Bus where a session bus and the portal are there, else GTK's
// prefer-dark setting and theme name. Asked once, before the window is shown.
#pragma once
#include "platform/window.h"

namespace lumvo {

Theme read_system_theme();

}  // namespace lumvo
