// The desktop program on Linux: single instance, the main window with its web view, the
// page, the bridge and the set-up step; runs until the window closes.
#pragma once
#include <string>
#include <vector>

#include "assets.h"
#include "platform/dialogs.h"

namespace lumvo {

// The process's exit code. `dialogs` replaces the native dialogs (for measuring tools).
int run_desktop_app(const std::vector<std::string>& argv, AssetTable assets, Dialogs* dialogs = nullptr);

}  // namespace lumvo
