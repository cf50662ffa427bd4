// Window geometry memory (see window_state.h).
#include "window_state.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "data_folder.h"
#include "file_io.h"

namespace lumvo {

using nlohmann::json;

// Remembers the window's geometry between runs as a small JSON record. Restoring parses the
// record, converts it to the current display scale, fits it to a monitor and applies it to the
// window; saving reads the window and writes the record back, at most once per interval unless
// forced. Both paths share the file and the time of the last save, where 0 means that none has
// happened yet.
std::string serialize_window_state(const WindowState& s) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["x"] = s.x;
  j["y"] = s.y;
  j["w"] = s.w;
  j["h"] = s.h;
  j["maximized"] = s.maximized;
  j["scale"] = s.scale;
  return j.dump();
}

namespace {

template <typename T>
bool take_integer(const json& v, T& out) {
  if (!v.is_number_integer()) return false;
  // JSON numbers without a minus sign are held as unsigned and need their own comparison, as
  // reading a large one as signed would change its value. For a 32-bit signed target, 4294967296
  // exceeds 2147483647 and is refused.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
    out = static_cast<T>(u);
    return true;
  }
  const auto i = v.get<std::int64_t>();
  if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
      i > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
    return false;
  out = static_cast<T>(i);
  return true;
}

std::optional<WindowState> from_values(const json& x, const json& y, const json& w, const json& h,
                                       const json& maximized, const json* scale) {
  WindowState s;
  if (!take_integer(x, s.x) || !take_integer(y, s.y) || !take_integer(w, s.w) || !take_integer(h, s.h) ||
      !maximized.is_boolean())
    return std::nullopt;
  s.maximized = maximized.get<bool>();
  // An absent scale keeps the default and is accepted, but one that is present and not a number
  // rejects the record.
  if (scale) {
    if (!scale->is_number()) return std::nullopt;
    s.scale = scale->get<double>();
  }
  if (s.w < kMinWidth || s.h < kMinHeight) return std::nullopt;
  return s;
}

}  // namespace

std::optional<WindowState> parse_window_state(const std::string& text) {
  // Parsing without exceptions yields a discarded value for bad text, which is neither array nor
  // object and so ends as nullopt below.
  const json j = json::parse(text, nullptr, false);
  if (j.is_array()) {
    if (j.size() < 5 || j.size() > 6) return std::nullopt;
    return from_values(j[0], j[1], j[2], j[3], j[4], j.size() == 6 ? &j[5] : nullptr);
  }
  if (!j.is_object()) return std::nullopt;
  // Indexing a const object with a missing key is undefined, so the keys are checked before they
  // are read.
  for (const char* key : {"x", "y", "w", "h", "maximized"})
    if (!j.contains(key)) return std::nullopt;
  return from_values(j["x"], j["y"], j["w"], j["h"], j["maximized"], j.contains("scale") ? &j["scale"] : nullptr);
}

std::optional<std::filesystem::path> WindowStateMemory::window_state_path() const {
  auto folder = ensure_host_data_folder(env_);
  if (!folder) return std::nullopt;
  return *folder / "window.json";
}

std::optional<WindowState> WindowStateMemory::load_window_state() const {
  const auto path = window_state_path();
  if (!path) return std::nullopt;
  const ReadResult read = read_whole_file(*path);
  if (!read.bytes || !is_valid_utf8(*read.bytes)) return std::nullopt;
  return parse_window_state(*read.bytes);
}

void WindowStateMemory::write_window_state(const WindowState& s) {
  const auto path = window_state_path();
  if (!path) return;
  write_file_atomic(*path, serialize_window_state(s));
  // Set whether or not the write succeeded, so a failing disk is not tried again on each window
  // event.
  last_window_save_ms_ = clock_.now_ms();
}

namespace {

// x·r to the nearest integer (halves away from zero), clamped to [lo, hi]; NaN gives 0.
template <typename T>
T scaled(double v, double r) {
  const double s = std::round(v * r);
  // NaN passes through clamp unchanged, and converting it to an integer is undefined.
  if (std::isnan(s)) return 0;
  const double lo = static_cast<double>(std::numeric_limits<T>::min());
  const double hi = static_cast<double>(std::numeric_limits<T>::max());
  return static_cast<T>(std::clamp(s, lo, hi));
}

// The monitor the position lies on (a few pixels outside its corner count as on it).
const MonitorRect* monitor_at(const std::vector<MonitorRect>& monitors, std::int32_t x, std::int32_t y) {
  // Widened to 64 bits so that adding the margin or a monitor's width can't overflow near the
  // 32-bit limits.
  const auto X = static_cast<std::int64_t>(x), Y = static_cast<std::int64_t>(y);
  const auto it = std::find_if(monitors.begin(), monitors.end(), [&](const MonitorRect& m) {
    // The margin of 8 applies to the left and top edges alone: with a monitor at 0, x = -8 matches
    // and -9 doesn't. Where monitors meet, the first match in the list wins.
    return m.x <= X + 8 && m.y <= Y + 8 && X < m.x + static_cast<std::int64_t>(m.w) &&
           Y < m.y + static_cast<std::int64_t>(m.h);
  });
  return it == monitors.end() ? nullptr : &*it;
}

// A stored size never exceeds the room that the monitor leaves to windows.
Size fit_to(const MonitorRect& m, Size size) {
  const std::uint32_t room_w = m.work_area ? m.work_area->w : m.w;
  const std::uint32_t room_h = m.work_area ? m.work_area->h : m.h;
  // The room is raised to the minimum size before it limits anything, so a tiny monitor can't push
  // the window below it.
  return {std::min(size.w, std::max(room_w, kMinWidth)), std::min(size.h, std::max(room_h, kMinHeight))};
}

}  // namespace

void WindowStateMemory::restore_window_state() {
  const auto stored = load_window_state();
  if (!stored) return;
  const double s = window_.scale_factor().value_or(1.0);
  // A missing or near-zero scale counts as 1.0, which also avoids dividing by zero. Stored at 1.5
  // and shown at 1.0, the factor is 2/3 and x = 300 becomes 200.
  const double d = stored->scale > 0.01 ? stored->scale : 1.0;
  const double r = s / d;
  const Point pos{scaled<std::int32_t>(stored->x, r), scaled<std::int32_t>(stored->y, r)};
  Size size{std::max(scaled<std::uint32_t>(stored->w, r), kMinWidth),
            std::max(scaled<std::uint32_t>(stored->h, r), kMinHeight)};

  const auto monitors = window_.monitors();
  const MonitorRect* home = monitors ? monitor_at(*monitors, pos.x, pos.y) : nullptr;
  // Without a monitor list the stored position is trusted as it is; centring is for a position
  // known to lie on no monitor.
  if (!monitors || home)
    window_.set_outer_position(pos);
  else
    window_.center();
  // Centred, the window lands on the first monitor.
  if (monitors && !monitors->empty()) size = fit_to(home ? *home : monitors->front(), size);
  window_.set_inner_size(size);
  if (stored->maximized) window_.maximize();
  // Starts the interval, so unforced saves just after the restore are skipped.
  last_window_save_ms_ = clock_.now_ms();
}

void WindowStateMemory::save_window_state(bool force) {
  if (window_.is_minimized().value_or(false)) return;
  if (!force && last_window_save_ms_ != 0) {
    const std::uint64_t now = clock_.now_ms();
    // A clock that went backwards counts as no time passed, since the unsigned difference would
    // otherwise wrap.
    const std::uint64_t passed = now > last_window_save_ms_ ? now - last_window_save_ms_ : 0;
    if (passed < kSaveIntervalMs) return;
  }
  const bool maximized = window_.is_maximized().value_or(false);
  if (maximized) {
    // Takes the normal geometry from the file and changes just the flag. Without a readable
    // record, the maximized geometry is saved below.
    if (auto stored = load_window_state()) {
      stored->maximized = true;
      write_window_state(*stored);
      return;
    }
  }
  const auto pos = window_.outer_position();
  const auto size = window_.inner_size();
  if (!pos || !size) return;
  const double scale = window_.scale_factor().value_or(1.0);
  // Sizes are raised to the minimum because from_values rejects a smaller record.
  write_window_state({pos->x, pos->y, std::max(size->w, kMinWidth), std::max(size->h, kMinHeight), maximized, scale});
}

}  // namespace lumvo
