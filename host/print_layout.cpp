// Where prepared pages go on paper (see print_layout.h).
#include "print_layout.h"

#include <algorithm>
#include <cmath>

namespace lumvo {

namespace {

// Prepared sizes come from rounded pixel counts: a page of 210 × 148.5 mm may arrive a
// hair larger and still fits.
constexpr double kTolerance = 0.5;
constexpr double kHalfHeight = kA4Height / 2;

bool usable(double v) { return std::isfinite(v) && v > 0; }

PageSizeMm usable_size(PageSizeMm page) {
  return usable(page.w) && usable(page.h) ? page : PageSizeMm{kA4Width, kA4Height};
}

// The page centred in a box, made smaller (keeping its shape) when it does not fit.
Placement centred(int index, PageSizeMm page, double box_y, double box_w, double box_h) {
  const double shrink = std::min({1.0, box_w / page.w, box_h / page.h});
  const double w = page.w * shrink;
  const double h = page.h * shrink;
  return {index, (box_w - w) / 2, box_y + (box_h - h) / 2, w, h};
}

}  // namespace

bool fits_half_a4(PageSizeMm page) {
  return usable(page.w) && usable(page.h) && page.w <= kA4Width + kTolerance && page.h <= kHalfHeight + kTolerance;
}

std::vector<Sheet> lay_out(const std::vector<PageSizeMm>& pages, bool two_per_sheet) {
  std::vector<Sheet> sheets;
  const int count = static_cast<int>(pages.size());
  if (!two_per_sheet) {
    for (int i = 0; i < count; ++i) {
      const PageSizeMm size = usable_size(pages[i]);
      sheets.push_back({size.w, size.h, {{i, 0, 0, size.w, size.h}}, std::nullopt});
    }
    return sheets;
  }
  for (int i = 0; i < count; i += 2) {
    Sheet sheet{kA4Width, kA4Height, {}, kHalfHeight};
    sheet.placements.push_back(centred(i, usable_size(pages[i]), 0, kA4Width, kHalfHeight));
    if (i + 1 < count) sheet.placements.push_back(centred(i + 1, usable_size(pages[i + 1]), kHalfHeight, kA4Width, kHalfHeight));
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

int sheet_of_page(int page, bool two_per_sheet) { return two_per_sheet ? page / 2 : page; }

}  // namespace lumvo
