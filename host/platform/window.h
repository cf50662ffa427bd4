// The one main window as the host's logic sees it: queries that may fail (nothing) and
// actions that may fail (false). Positions and sizes are physical pixels.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace lumvo {

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
};
struct Size {
  std::uint32_t w = 0;
  std::uint32_t h = 0;
};
struct Area {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t w = 0;
  std::uint32_t h = 0;
};
struct MonitorRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  // The part left to windows (without panels and docks); the whole monitor when unknown.
  std::optional<Area> work_area;
};
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Rgba&) const = default;
};
enum class Theme { Light, Dark };

class Window {
 public:
  virtual ~Window() = default;
  virtual std::optional<Point> outer_position() = 0;
  virtual std::optional<Size> inner_size() = 0;
  virtual std::optional<double> scale_factor() = 0;
  virtual std::optional<bool> is_minimized() = 0;
  virtual std::optional<bool> is_maximized() = 0;
  virtual std::optional<Theme> theme() = 0;
  virtual std::optional<std::vector<MonitorRect>> monitors() = 0;

  virtual bool set_outer_position(Point p) = 0;
  virtual bool set_inner_size(Size s) = 0;
  virtual bool center() = 0;
  virtual bool maximize() = 0;
  virtual bool unminimize() = 0;
  virtual bool show() = 0;
  virtual bool focus() = 0;
  // Both the window's and the web view's background.
  virtual bool set_background(Rgba c) = 0;
};

}  // namespace lumvo
