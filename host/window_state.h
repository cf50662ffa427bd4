// Window geometry memory: window.json in the host data folder, restored before the window
// is first shown and saved on moves and resizes (at most once per 900 ms) and on closing.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/window.h"

namespace lumvo {

struct WindowState {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t w = 0;
  std::uint32_t h = 0;
  bool maximized = false;
  double scale = 0;
  bool operator==(const WindowState&) const = default;
};

inline constexpr std::uint32_t kMinWidth = 760;
inline constexpr std::uint32_t kMinHeight = 520;
inline constexpr std::uint64_t kSaveIntervalMs = 900;

// The record as stored: compact JSON, keys in a fixed order, no trailing newline.
std::string serialize_window_state(const WindowState& s);
// The object or array form; nothing when invalid or smaller than the minimum size.
std::optional<WindowState> parse_window_state(const std::string& text);

class WindowStateMemory {
 public:
  WindowStateMemory(const Environment& env, Clock& clock, Window& window)
      : env_(env), clock_(clock), window_(window) {}

  std::optional<std::filesystem::path> window_state_path() const;
  std::optional<WindowState> load_window_state() const;
  void write_window_state(const WindowState& s);
  void save_window_state(bool force);
  void restore_window_state();

  std::uint64_t last_window_save_ms() const { return last_window_save_ms_; }

 private:
  const Environment& env_;
  Clock& clock_;
  Window& window_;
  std::uint64_t last_window_save_ms_ = 0;
};

}  // namespace lumvo
