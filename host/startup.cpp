// The set-up step, the hand-over and the association mode (see startup.h).
#include "startup.h"

#include "args.h"
#include "association.h"
#include "file_io.h"
#include "state_file.h"

namespace lumvo {

// Handles the steps around opening the window: choosing its background and restoring its geometry,
// passing on a document named by a second launch, and running the association mode, which uses no
// window. A stored theme of "dark" or "light" decides the background; otherwise, also when the
// state is missing or malformed, the window's own theme does.
Rgba background_for(const std::optional<std::string>& state_text, Window& window) {
  if (state_text) {
    const auto j = nlohmann::json::parse(*state_text, nullptr, false);
    if (j.is_object() && j.contains("theme") && j["theme"].is_string()) {
      if (j["theme"] == "dark") return kDarkBackground;
      if (j["theme"] == "light") return kLightBackground;
    }
  }
  return window.theme() == Theme::Light ? kLightBackground : kDarkBackground;
}

void run_setup(Window& window, WindowStateMemory& geometry, const Environment& env) {
  const auto path = state_file_path(env);
  const ReadResult state = path ? read_whole_file(*path) : ReadResult{};
  // Colour and geometry are applied before show, so the window already has them when it is shown.
  window.set_background(background_for(state.bytes, window));
  geometry.restore_window_state();
  geometry.save_window_state(true);
  window.show();
  window.focus();
}

// With cwd "/home/u/docs", "../a.ofd" becomes "/home/u/a.ofd". An absolute path, or any path when
// cwd is empty, comes back unchanged and is not normalised.
std::string absolute_against(const std::string& path, const std::string& cwd) {
  const std::filesystem::path p(path);
  if (p.is_absolute() || cwd.empty()) return path;
  return (std::filesystem::path(cwd) / p).lexically_normal().string();
}

void on_second_instance(Window* window, PendingFiles& pending, const EmitEvent& emit,
                        const std::vector<std::string>& argv, const std::string& cwd) {
  auto path = find_document_arg(argv);
  if (path) path = absolute_against(*path, cwd);
  if (!window) return;
  window->unminimize();
  window->focus();
  if (!path) return;
  // The path is both queued and emitted, so it reaches the pending list as well as the listeners
  // of "open-file".
  pending.append(*path);
  emit("open-file", *path);
}

int run_assoc_mode(const std::vector<std::string>& argv, Environment& env, std::ostream& out,
                   const std::optional<std::string>& icon_png) {
  const auto mode = find_assoc_arg(argv).value_or(AssocMode::Status);
  std::string text;
  int code = 0;
  if (mode == AssocMode::Status) {
    text = read_assoc_marker(env).empty() ? "off" : "on";
  } else {
    const auto result = set_association(env, mode == AssocMode::On, icon_png);
    text = result.message;
    code = result.ok ? 0 : 1;
  }
  // The exit code reflects only the association result, not whether this copy could be written.
  if (auto tmp = env.get("TMPDIR"); tmp && !tmp->empty())
    write_file_atomic(std::filesystem::path(*tmp) / "lumvo-assoc.out", text);
  out << text << "\n";
  out.flush();
  return code;
}

}  // namespace lumvo
