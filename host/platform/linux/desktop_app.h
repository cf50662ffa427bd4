// The desktop program on Linux: single instance, the main window with its web view, the
// page, the bridge and the set-up step; runs until the window closes.
#pragma once
#include <string>
#include <vector>

#include "assets.h"

namespace lumvo {

// The process's exit code.
int run_desktop_app(const std::vector<std::string>& argv, AssetTable assets);

}  // namespace lumvo
