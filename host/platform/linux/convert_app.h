// `lumvo --convert` on Linux: the page converts in a web view that is never shown (an
// offscreen window), without the single-instance hand-over; the host prints a line per file
// as the page reports it and exits with the run's status. Without a display it says so.
#pragma once
#include <ostream>

#include "assets.h"
#include "convert.h"

namespace lumvo {

inline constexpr const char* kConvertEntry = "lumvo://app/convert.html";

// Exit status: 0 when every file converted, 1 when one failed, 2 when nothing could start.
int run_convert_app(const ConvertRequest& request, AssetTable assets, std::ostream& out, std::ostream& err);

}  // namespace lumvo
