// Where prepared pages go on paper. One page per sheet at the page's own size, or two
// pages on one A4 portrait sheet (top half, bottom half) with a cut line between them.
// Sizes are millimetres; a page's size is the size it was prepared at (turned as viewed).
#pragma once
#include <optional>
#include <vector>

namespace lumvo {

struct PageSizeMm {
  double w = 0;
  double h = 0;
};

struct Placement {
  int page = 0;      // 0-based index of the prepared page
  double x = 0, y = 0, w = 0, h = 0;  // on the sheet, from its top left corner
};

struct Sheet {
  double w = 0, h = 0;
  std::vector<Placement> placements;
  std::optional<double> cut_y;  // a dashed cut line across the sheet at this height
};

inline constexpr double kA4Width = 210.0;
inline constexpr double kA4Height = 297.0;

// Whether a page fits one half of an A4 portrait sheet without being made smaller.
bool fits_half_a4(PageSizeMm page);

// The sheets for `pages`. Two to a sheet puts pages 1 and 2 on sheet 1, 3 and 4 on sheet 2
// and so on, each centred in its half; a page larger than a half is made smaller to fit,
// never cut. Pages without a usable size are laid out as A4.
std::vector<Sheet> lay_out(const std::vector<PageSizeMm>& pages, bool two_per_sheet);

// The sheet that shows page `page` (0-based), for the dialog's "current page".
int sheet_of_page(int page, bool two_per_sheet);

}  // namespace lumvo
