// Fake platform pieces for the host's unit tests: environment, clock, window, dialogs,
// task runner, and a temporary folder that is removed afterwards.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/environment.h"
#include "platform/recent_files.h"
#include "platform/task_runner.h"
#include "platform/window.h"

namespace lumvo::testing {

namespace fs = std::filesystem;

// Stands in for the desktop in the tests. TempDir owns a new folder and removes it when destroyed,
// and UserFolders points the home, XDG and program paths into one, so that code which follows them
// works there and not in the real user's folders. The fake environment, clock, window and dialogs
// answer from public fields that a test sets beforehand, and several of them record what they were
// asked. FakeDialogs and InlineTasks call back before they return, so a test can check the result
// right after the call.
class TempDir {
 public:
  TempDir() {
    // mkdtemp overwrites the six X in place, so it needs the writable buffer of a string.
    std::string tmpl = (fs::temp_directory_path() / "lumvo-test-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the test program.
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& rel) const { return path_ / rel; }

 private:
  fs::path path_;
};

inline void write_text(const fs::path& p, const std::string& text) {
  // Parent folders are made first, so a test can name a nested path at once.
  fs::create_directories(p.parent_path());
  // The stream is a temporary, closed at the end of this statement, so the text can be read back
  // on the next line. An existing file is replaced, not appended to.
  std::ofstream(p, std::ios::binary) << text;
}

inline std::string read_text(const fs::path& p) {
  // A file that cannot be opened reads as an empty text; check fs::exists where the difference
  // matters.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Only the files of a folder tree (relative paths), to see what a step left behind.
inline std::vector<std::string> files_under(const fs::path& root) {
  std::vector<std::string> out;
  // A missing root counts as no files; the iterator below would throw on it.
  if (!fs::exists(root)) return out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).string());
  // Directory iteration has no fixed order, so sorting makes the list comparable.
  std::sort(out.begin(), out.end());
  return out;
}

class FakeRecentFiles : public RecentFiles {
 public:
  std::vector<std::string> added;
  void add(const std::string& path) override { added.push_back(path); }
};

class FakeEnvironment : public Environment {
 public:
  std::map<std::string, std::string> vars;
  std::optional<std::string> exe = "/opt/lumvo/bin/lumvo";
  std::vector<std::vector<std::string>> started;

  // A variable set to an empty text is returned as such, distinct from one that is not set.
  std::optional<std::string> get(const std::string& name) const override {
    const auto it = vars.find(name);
    return it == vars.end() ? std::nullopt : std::optional(it->second);
  }
  // Resetting exe simulates a failed lookup: the path is empty and the error text is filled in.
  ExePath executable_path() const override { return {exe, exe ? "" : "文件不存在"}; }
  // Nothing is launched; the arguments are kept for the test to inspect.
  void start_detached(const std::vector<std::string>& argv) override { started.push_back(argv); }
};

class FakeClock : public Clock {
 public:
  // Time stands still until a test changes this field.
  std::uint64_t now = 1'700'000'000'000;
  std::uint64_t now_ms() override { return now; }
};

// A window whose queries answer from fields (nothing when unset) and whose actions are logged.
class FakeWindow : public Window {
 public:
  std::optional<Point> position = Point{100, 80};
  std::optional<Size> size = Size{1240, 840};
  std::optional<double> scale = 1.0;
  std::optional<bool> minimized = false;
  std::optional<bool> maximized = false;
  std::optional<Theme> system_theme = Theme::Dark;
  std::optional<std::vector<MonitorRect>> monitor_list = std::vector<MonitorRect>{{0, 0, 1920, 1080, {}}};
  std::vector<std::string> actions;
  std::optional<Rgba> background;

  std::optional<Point> outer_position() override { return position; }
  std::optional<Size> inner_size() override { return size; }
  std::optional<double> scale_factor() override { return scale; }
  std::optional<bool> is_minimized() override { return minimized; }
  std::optional<bool> is_maximized() override { return maximized; }
  std::optional<Theme> theme() override { return system_theme; }
  std::optional<std::vector<MonitorRect>> monitors() override { return monitor_list; }

  // The new position is stored as well as logged, so a later query returns it; sizes work the same
  // way. maximize and unminimize are just logged and leave the maximized and minimized fields
  // alone.
  bool set_outer_position(Point p) override {
    position = p;
    return log("move " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
  bool set_inner_size(Size s) override {
    size = s;
    return log("size " + std::to_string(s.w) + "x" + std::to_string(s.h));
  }
  bool center() override { return log("center"); }
  bool maximize() override { return log("maximize"); }
  bool unminimize() override { return log("unminimize"); }
  bool show() override { return log("show"); }
  bool focus() override { return log("focus"); }
  bool set_background(Rgba c) override {
    background = c;
    return log("background");
  }

 private:
  // Returning true makes the action report success to its caller.
  bool log(std::string a) {
    actions.push_back(std::move(a));
    return true;
  }
};

// Dialogs that record what they were asked and answer with a prepared path (or cancel).
class FakeDialogs : public Dialogs {
 public:
  std::optional<std::string> answer;
  std::optional<OpenDialogOptions> last_open;
  std::optional<SaveDialogOptions> last_save;

  void choose_open(const OpenDialogOptions& options, DialogDone done) override {
    // Recorded before done runs, so code reached from the callback already sees these options.
    last_open = options;
    done(answer);
  }
  void choose_save(const SaveDialogOptions& options, DialogDone done) override {
    last_save = options;
    done(answer);
  }
  void confirm_replace(const std::string& path, ConfirmDone done) override {
    last_confirm = path;
    done(replace);
  }

  bool replace = true;
  // Stays empty until a question is asked, which lets a test check that none was.
  std::optional<std::string> last_confirm;
};

// Runs the work at once on the calling thread.
class InlineTasks : public TaskRunner {
 public:
  void run_blocking(std::function<void()> work, std::function<void()> done) override {
    // The work comes first, so done can use what it produced.
    work();
    done();
  }
};

// An environment whose user folders all lie in one temporary folder.
struct UserFolders {
  TempDir root;
  FakeEnvironment env;
  // The folders are named here but not created; a test that needs one on disk makes it, for
  // example through write_text.
  UserFolders() {
    env.vars["HOME"] = (root / "home").string();
    env.vars["XDG_CONFIG_HOME"] = (root / "config").string();
    env.vars["XDG_DATA_HOME"] = (root / "data").string();
    env.vars["XDG_DATA_DIRS"] = (root / "system").string();
    env.exe = (root / "opt/lumvo").string();
  }
  // Without an argument the path ends in a slash, which matters when it is compared as text.
  fs::path config(const std::string& rel = "") const { return root / ("config/" + rel); }
  fs::path data(const std::string& rel = "") const { return root / ("data/" + rel); }
  fs::path system(const std::string& rel = "") const { return root / ("system/" + rel); }
};

}  // namespace lumvo::testing
