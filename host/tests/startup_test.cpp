// The set-up step, a later launch's hand-over, and the association mode of the command line.
#include <gtest/gtest.h>

#include <sstream>

#include "fakes.h"
#include "startup.h"

namespace lumvo {
namespace {

using namespace lumvo::testing;

TEST(Background, SavedThemeFirstThenTheWindowsOwn) {
  // Only the exact words "light" and "dark" decide. "system", other capitals, a number, broken
  // JSON or no file at all fall through to the system's theme, and with that unknown too the
  // result is dark.
  const struct {
    std::optional<std::string> state;
    std::optional<Theme> system;
    Rgba expected;
  } cases[] = {
      {R"({"theme":"dark"})", Theme::Light, kDarkBackground},
      {R"({"theme":"light","recent":[]})", Theme::Dark, kLightBackground},
      {R"({"theme":"system"})", Theme::Light, kLightBackground},
      {R"({"theme":"system"})", Theme::Dark, kDarkBackground},
      {R"({"theme":"Light"})", Theme::Dark, kDarkBackground},
      {R"({"theme":1})", Theme::Light, kLightBackground},
      {"not json", Theme::Light, kLightBackground},
      {std::nullopt, Theme::Light, kLightBackground},
      {std::nullopt, std::nullopt, kDarkBackground},
  };
  for (const auto& c : cases) {
    FakeWindow window;
    window.system_theme = c.system;
    EXPECT_EQ(background_for(c.state, window), c.expected) << c.state.value_or("(none)");
  }
}

TEST(Setup, ColourAndGeometryBeforeTheWindowIsShownThenAFirstRecord) {
  UserFolders user;
  FakeClock clock;
  FakeWindow window;
  WindowStateMemory geometry(user.env, clock, window);
  write_text(user.config("Lumvo/dir-edozev-state.json"), R"({"theme":"light"})");
  // The scale is written as 1 on purpose. The record expected at the end has 1.0, which proves
  // that setup wrote the file anew and did not just leave this one in place.
  write_text(user.config("Lumvo/window.json"), R"({"x":10,"y":20,"w":1000,"h":700,"maximized":false,"scale":1})");
  run_setup(window, geometry, user.env);
  // The order is what counts: colour, position and size are settled before "show", or the window
  // would appear in the wrong colour and then jump.
  EXPECT_EQ(window.actions, (std::vector<std::string>{"background", "move 10,20", "size 1000x700", "show", "focus"}));
  EXPECT_EQ(window.background, kLightBackground);
  EXPECT_EQ(read_text(user.config("Lumvo/window.json")), R"({"x":10,"y":20,"w":1000,"h":700,"maximized":false,"scale":1.0})");
}

TEST(Setup, FirstStartWritesTheGeometryInForce) {
  UserFolders user;
  FakeClock clock;
  FakeWindow window;
  WindowStateMemory geometry(user.env, clock, window);
  run_setup(window, geometry, user.env);
  // Without a saved record there is no "move" or "size"; the window keeps the place it was given.
  EXPECT_EQ(window.actions, (std::vector<std::string>{"background", "show", "focus"}));
  EXPECT_EQ(window.background, kDarkBackground);
  // The clock is never advanced here, so the file has to come from run_setup itself and not from a
  // later, delayed save.
  EXPECT_TRUE(fs::exists(user.config("Lumvo/window.json")));
}

// GoogleTest builds a new fixture for each test, so `pending` and `emitted` start empty. `emit`
// captures `this` and records each event in the same object.
struct HandOverTest : ::testing::Test {
  FakeWindow window;
  PendingFiles pending;
  std::vector<std::pair<std::string, nlohmann::json>> emitted;
  EmitEvent emit = [this](const std::string& e, const nlohmann::json& p) { emitted.emplace_back(e, p); };
};

TEST_F(HandOverTest, DocumentGoesToPendingAndAsAnEvent) {
  // The upper-case extension counts as a document. The drive path has no leading slash and is
  // treated as relative here, so it is joined to the launch's folder as it stands.
  on_second_instance(&window, pending, emit, {"lumvo", "C:\\a\\b.PDF"}, "/somewhere");
  on_second_instance(&window, pending, emit, {"lumvo", "second.ofd"}, "/else");
  EXPECT_EQ(window.actions, (std::vector<std::string>{"unminimize", "focus", "unminimize", "focus"}));
  // Both routes get the same resolved path, and a second launch adds to the list without replacing
  // the first.
  EXPECT_EQ(pending.take(), (std::vector<std::string>{"/somewhere/C:\\a\\b.PDF", "/else/second.ofd"}))
      << "launch order, case as typed, each against its launch's folder";
  ASSERT_EQ(emitted.size(), 2u);
  EXPECT_EQ(emitted[0].first, "open-file");
  EXPECT_EQ(emitted[0].second, "/somewhere/C:\\a\\b.PDF");
}

TEST(HandOverPaths, RelativePathsResolveAgainstTheLaunchingFolder) {
  const struct {
    const char* path;
    const char* cwd;
    const char* expected;
  } cases[] = {
      {"a.ofd", "/home/u/docs", "/home/u/docs/a.ofd"},
      {"../发票/b.PDF", "/home/u/docs", "/home/u/发票/b.PDF"},
      {"./x/./c.ofd", "/w/", "/w/x/c.ofd"},
      {"/abs/d.ofd", "/home/u", "/abs/d.ofd"},
      {"e.ofd", "", "e.ofd"},  // the launch's folder is unknown: as typed
  };
  for (const auto& c : cases) EXPECT_EQ(absolute_against(c.path, c.cwd), c.expected) << c.path << " in " << c.cwd;
}

TEST_F(HandOverTest, WithoutADocumentTheWindowOnlyComesForward) {
  // An argument that is not a supported document is passed over without an error, and the window
  // still comes forward.
  on_second_instance(&window, pending, emit, {"lumvo", "notes.txt"}, "/");
  EXPECT_EQ(window.actions, (std::vector<std::string>{"unminimize", "focus"}));
  EXPECT_TRUE(pending.take().empty());
  EXPECT_TRUE(emitted.empty());
}

TEST_F(HandOverTest, WithoutAWindowThePathIsDropped) {
  // With no window the path is not kept for later either, although `pending` could hold it.
  on_second_instance(nullptr, pending, emit, {"lumvo", "a.ofd"}, "/");
  EXPECT_TRUE(pending.take().empty());
  EXPECT_TRUE(emitted.empty());
}

TEST(AssocMode, PrintsWritesTheResultFileAndExits) {
  UserFolders user;
  // Points the result file into the test's own folder; it has to be set before the first run.
  user.env.vars["TMPDIR"] = (user.root / "tmp").string();
  fs::create_directories(user.root / "tmp");
  // The steps share one environment and build on each other, so their order matters: the bare
  // "--assoc" prints "off" first and "on" after the association was made, and "--assoc=On" leaves
  // it unchanged.
  const struct {
    std::string arg;
    std::string printed;
    int code;
  } steps[] = {
      {"--assoc", "off", 0},
      {"--assoc=on", "已关联 .ofd 文件", 0},
      {"--assoc", "on", 0},
      {"--assoc=On", "on", 0},  // a status query, not an operation
      {"--assoc=off", "已取消 .ofd 关联", 0},
      {"--assoc=status", "off", 0},
  };
  for (const auto& s : steps) {
    // A new stream per step, so only that step's output is compared. The printed text ends in a
    // newline while the file holds the bare text, and each run replaces what the last one wrote.
    std::ostringstream out;
    EXPECT_EQ(run_assoc_mode({"lumvo", s.arg}, user.env, out, std::nullopt), s.code) << s.arg;
    EXPECT_EQ(out.str(), s.printed + "\n") << s.arg;
    EXPECT_EQ(read_text(user.root / "tmp/lumvo-assoc.out"), s.printed) << s.arg;
  }
}

TEST(AssocMode, FailureExitsWithOneAndNoTmpdirWritesNoFile) {
  UserFolders user;
  // With no variables at all there is neither a user data folder nor a TMPDIR. The failure is
  // still printed, and the empty folder shows that nothing was half written.
  user.env.vars.clear();
  std::ostringstream out;
  EXPECT_EQ(run_assoc_mode({"lumvo", "--assoc=on"}, user.env, out, std::nullopt), 1);
  EXPECT_EQ(out.str(), "无法定位用户数据目录\n");
  EXPECT_TRUE(files_under(user.root.path()).empty());
}

}  // namespace
}  // namespace lumvo
