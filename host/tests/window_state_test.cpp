// Window geometry memory: the stored record, restoring it, and saving it on window events.
#include <gtest/gtest.h>

#include "fakes.h"
#include "window_state.h"

namespace lumvo {
namespace {

using namespace lumvo::testing;

// Exercises the window geometry record at two levels. The first tests turn WindowState into text
// and back, covering the accepted forms and the limits. The rest drive WindowStateMemory through a
// fixture with a fake clock, window and environment: a record is stored, restoring it yields a
// list of window actions, and saving is checked by reading the file back. Time moves only when a
// test changes the clock, which makes the save interval exact.
TEST(WindowStateRecord, WrittenCompactlyInKeyOrder) {
  EXPECT_EQ(serialize_window_state({100, 80, 1240, 840, false, 1.5}),
            R"({"x":100,"y":80,"w":1240,"h":840,"maximized":false,"scale":1.5})");
  EXPECT_EQ(serialize_window_state({-1920, -5, 760, 520, true, 1.0}),
            R"({"x":-1920,"y":-5,"w":760,"h":520,"maximized":true,"scale":1.0})");
}

TEST(WindowStateRecord, ReadsObjectAndArrayFormsAndRejectsBadRecords) {
  // The scale is optional and reads as 0 when absent, while a missing maximized flag rejects the
  // whole record. The x of 4294967296 is one past the 32-bit unsigned range and must be refused,
  // not wrapped to 0.
  const struct {
    const char* text;
    std::optional<WindowState> expected;
  } cases[] = {
      {R"({"x":100,"y":80,"w":1240,"h":840,"maximized":false,"scale":1.5})", WindowState{100, 80, 1240, 840, false, 1.5}},
      {R"( { "scale" : 2, "maximized":true, "h":900,"w":1300,"y":-10,"x":-20, "other":[1] } )",
       WindowState{-20, -10, 1300, 900, true, 2.0}},
      {R"({"x":1,"y":2,"w":800,"h":600,"maximized":false})", WindowState{1, 2, 800, 600, false, 0}},
      {"[100,80,1240,840,false]", WindowState{100, 80, 1240, 840, false, 0}},
      {"[100,80,1240,840,true,1.25]", WindowState{100, 80, 1240, 840, true, 1.25}},
      {R"({"x":100,"y":80,"w":700,"h":840,"maximized":false})", std::nullopt},  // narrower than the minimum
      {R"({"x":100,"y":80,"w":1240,"h":519,"maximized":false})", std::nullopt},
      {R"({"x":100,"y":80,"w":1240,"h":840})", std::nullopt},                   // maximized is required
      {R"({"x":100,"y":80,"w":-1240,"h":840,"maximized":false})", std::nullopt},
      {R"({"x":4294967296,"y":80,"w":1240,"h":840,"maximized":false})", std::nullopt},
      {R"({"x":1.5,"y":80,"w":1240,"h":840,"maximized":false})", std::nullopt},
      {R"({"x":1,"y":80,"w":1240,"h":840,"maximized":0})", std::nullopt},
      {"[100,80,1240,840]", std::nullopt},
      {"[100,80,1240,840,false,1,2]", std::nullopt},
      {"", std::nullopt},
      {"{\"x\":", std::nullopt},
      {"null", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_window_state(c.text), c.expected) << c.text;
}

struct WindowMemoryTest : ::testing::Test {
  UserFolders user;
  FakeClock clock;
  FakeWindow window;
  // Declared last because members are built in declaration order and this one is constructed from
  // the three above.
  WindowStateMemory memory{user.env, clock, window};
  fs::path file() const { return user.config("Lumvo/window.json"); }
  void store(const std::string& text) { write_text(file(), text); }
  std::optional<WindowState> stored() const { return parse_window_state(read_text(file())); }
  // Clears the action list first, so the result holds just the calls made by this restore, in
  // their order.
  std::vector<std::string> restore() {
    window.actions.clear();
    memory.restore_window_state();
    return window.actions;
  }
};

using Actions = std::vector<std::string>;

TEST_F(WindowMemoryTest, RestoreAppliesTheRecordScaledToTheCurrentDisplay) {
  // Positions and sizes are multiplied by current scale / stored scale, and a stored scale that is
  // 0 or absent counts as 1.0. In the row stored at 2, the factor 0.5 turns 101,81 into 50.5,40.5,
  // which round up to 51,41, while 1241x841 shrinks to 621x421 and is raised to 760x520.
  const struct {
    const char* record;
    double current_scale;
    Actions expected;
  } cases[] = {
      {R"({"x":100,"y":80,"w":1240,"h":840,"maximized":false,"scale":1.0})", 1.0, {"move 100,80", "size 1240x840"}},
      // stored at 1.5, restored at 1.0: two thirds, never below the minimum size
      {R"({"x":300,"y":150,"w":1500,"h":900,"maximized":false,"scale":1.5})", 1.0, {"move 200,100", "size 1000x600"}},
      {R"({"x":300,"y":150,"w":1000,"h":700,"maximized":false,"scale":1.5})", 1.0, {"move 200,100", "size 760x520"}},
      {R"({"x":100,"y":80,"w":1240,"h":840,"maximized":false,"scale":0})", 2.0, {"move 200,160", "size 2480x1680"}},
      {R"({"x":100,"y":80,"w":1240,"h":840,"maximized":false})", 2.0, {"move 200,160", "size 2480x1680"}},
      {R"({"x":101,"y":81,"w":1241,"h":841,"maximized":false,"scale":2})", 1.0, {"move 51,41", "size 760x520"}},
      {R"({"x":100,"y":80,"w":1240,"h":840,"maximized":true,"scale":1})", 1.0, {"move 100,80", "size 1240x840", "maximize"}},
      {"[100,80,1240,840,false]", 1.0, {"move 100,80", "size 1240x840"}},
      {R"({"x":100,"y":80,"w":700,"h":840,"maximized":false,"scale":1})", 1.0, {}},  // w 700: left as created
      {"not json", 1.0, {}},
  };
  window.monitor_list = std::vector<MonitorRect>{{0, 0, 3840, 2160, {}}};  // room for every size above
  for (const auto& c : cases) {
    store(c.record);
    window.scale = c.current_scale;
    EXPECT_EQ(restore(), c.expected) << c.record << " at scale " << c.current_scale;
  }
}

TEST_F(WindowMemoryTest, RestoreKeepsPositionsNearAMonitorAndCentresOthers) {
  window.monitor_list = std::vector<MonitorRect>{{0, 0, 1920, 1080, {}}, {1920, -200, 1280, 1024, {}}};
  // A position may lie up to 8 pixels left of or above a monitor, but its right and bottom edges
  // are exclusive. The second monitor starts at y = -200 and is 1024 high, so y = 800 is on it and
  // y = 824 is already outside.
  const struct {
    int x, y;
    Actions expected;
  } cases[] = {
      {-5, -5, {"move -5,-5", "size 1240x840"}},  // x = mx − 5: kept
      {-8, 10, {"move -8,10", "size 1240x840"}},
      {-9, 10, {"center", "size 1240x840"}},       // x = mx − 9: centred
      {10, -9, {"center", "size 1240x840"}},
      {1919, 1079, {"move 1919,1079", "size 1240x840"}},
      {1920, 800, {"move 1920,800", "size 1240x840"}},  // on the second monitor
      {1920, 824, {"center", "size 1240x840"}},
      {1920, -208, {"move 1920,-208", "size 1240x840"}},
      {3200, 0, {"center", "size 1240x840"}},
      {0, 1080, {"center", "size 1240x840"}},
  };
  for (const auto& c : cases) {
    store(serialize_window_state({c.x, c.y, 1240, 840, false, 1.0}));
    EXPECT_EQ(restore(), c.expected) << c.x << "," << c.y;
  }
  // An unknown monitor list is not the same as a position that lies on no monitor: there is
  // nothing to judge by, so the window is neither centred nor resized to fit.
  window.monitor_list.reset();  // a failed query keeps the stored position
  store(serialize_window_state({5000, 5000, 1240, 840, false, 1.0}));
  EXPECT_EQ(restore(), (Actions{"move 5000,5000", "size 1240x840"}));
}

TEST_F(WindowMemoryTest, RestoredSizesFitTheRoomTheMonitorLeavesToWindows) {
  window.monitor_list = std::vector<MonitorRect>{{0, 0, 1920, 1080, Area{0, 32, 1920, 1016}},
                                                 {1920, 0, 1280, 1024, {}}};  // work area unknown: the whole monitor
  // Width and height are limited separately: in the second row just the width is cut to 1920 and
  // 900 stays. The work area sets the limit where it is known, hence 1016 and not 1080.
  const struct {
    std::int32_t x, y;
    std::uint32_t w, h;
    Actions expected;
  } cases[] = {
      {100, 80, 2147483647, 2147483647, {"move 100,80", "size 1920x1016"}},
      {100, 80, 4294967295, 900, {"move 100,80", "size 1920x900"}},
      {2000, 10, 3000, 3000, {"move 2000,10", "size 1280x1024"}},
      {9000, 9000, 3000, 3000, {"center", "size 1920x1016"}},  // centred: on the first monitor
      {100, 80, 1240, 840, {"move 100,80", "size 1240x840"}},
  };
  for (const auto& c : cases) {
    store(serialize_window_state({c.x, c.y, c.w, c.h, false, 1.0}));
    EXPECT_EQ(restore(), c.expected) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
  }
  // When the room is smaller than the minimum size, the minimum wins: 640x450 still gives 760x520.
  window.monitor_list = std::vector<MonitorRect>{{0, 0, 640, 480, Area{0, 0, 640, 450}}};
  store(serialize_window_state({0, 0, 5000, 5000, false, 1.0}));
  EXPECT_EQ(restore(), (Actions{"move 0,0", "size 760x520"})) << "never below the minimum size";

  window.monitor_list = std::vector<MonitorRect>{{0, 0, 1920, 1080, Area{0, 32, 1920, 1016}}};
  store(R"({"x":10,"y":40,"w":2147483647,"h":2147483647,"maximized":false,"scale":1})");
  memory.restore_window_state();
  // The forced save reads the geometry back from the window, so the fitted size replaces the
  // oversized one in the file.
  memory.save_window_state(true);
  EXPECT_EQ(stored(), (WindowState{10, 40, 1920, 1016, false, 1.0})) << "the huge record is not saved again";
}

TEST_F(WindowMemoryTest, RestoreWithoutARecordOrFolderChangesNothing) {
  EXPECT_EQ(restore(), Actions{});
  EXPECT_EQ(memory.last_window_save_ms(), 0u);
  // The record is written to the usual place, yet without the environment variables the folder
  // can't be found and the record is not reached.
  user.env.vars.clear();
  store(serialize_window_state({1, 1, 1240, 840, false, 1.0}));
  EXPECT_EQ(restore(), Actions{});
}

TEST_F(WindowMemoryTest, SaveRecordsTheWindowWithSizesRaisedToTheMinimum) {
  // The record must hold at least 760x520, because a smaller one would be rejected when it is read
  // again.
  window.position = Point{-30, 40};
  window.size = Size{700, 500};
  window.scale = 1.25;
  memory.save_window_state(true);
  EXPECT_EQ(read_text(file()), R"({"x":-30,"y":40,"w":760,"h":520,"maximized":false,"scale":1.25})");
  EXPECT_EQ(memory.last_window_save_ms(), clock.now);
}

TEST_F(WindowMemoryTest, SaveIsThrottledToOncePer900Ms) {
  memory.save_window_state(true);
  const struct {
    std::uint64_t advance;
    int x;
    // Times count from the last write, and skipped attempts don't restart the interval: 100 and
    // 100 + 799 = 899 are too early, one more makes 900 and writes. From there 899 is too early
    // again, and 899 + 901 = 1800 writes.
    bool written;
  } steps[] = {{100, 1, false}, {799, 2, false}, {1, 3, true}, {899, 4, false}, {901, 5, true}};
  for (const auto& s : steps) {
    clock.now += s.advance;
    window.position = Point{s.x, 0};
    memory.save_window_state(false);
    EXPECT_EQ(stored()->x == s.x, s.written) << "x " << s.x;
  }
  window.position = Point{99, 0};
  memory.save_window_state(true);
  EXPECT_EQ(stored()->x, 99) << "a forced save ignores the interval";

  // The elapsed time is unsigned, so a plain subtraction would wrap to a huge value and let this
  // save through.
  clock.now -= 5000;  // a clock that went backwards counts as no time passed
  window.position = Point{7, 0};
  memory.save_window_state(false);
  EXPECT_EQ(stored()->x, 99);
}

TEST_F(WindowMemoryTest, ThreeSecondsOfDragWriteAboutThreeTimesAndCloseWritesTheEnd) {
  memory.restore_window_state();  // first start: no record, no timestamp
  memory.save_window_state(true);
  int writes = 0;
  std::string last = read_text(file());
  // The interval of 900 ms is first reached after 57 moves (57 × 16 = 912 ms), so writes fall on
  // moves 57, 114 and 171. Moves 172 to 180 are in the file only after the forced save on closing.
  for (int t = 1; t <= 180; ++t) {  // a move event every 16 ms
    clock.now += 16;
    window.position = Point{t, t};
    memory.save_window_state(false);
    if (read_text(file()) != last) {
      ++writes;
      last = read_text(file());
    }
  }
  EXPECT_GE(writes, 3);
  EXPECT_LE(writes, 4);
  memory.save_window_state(true);  // close requested
  EXPECT_EQ(stored()->x, 180);
}

// While the window is maximized, its full-screen geometry must not replace the stored normal one,
// or there would be no normal size left to restore. Just the flag changes, in forced and timed
// saves alike.
TEST_F(WindowMemoryTest, MaximizedWindowOnlyMarksTheStoredNormalGeometry) {
  store(R"({"x":100,"y":80,"w":1240,"h":840,"maximized":false,"scale":1.0})");
  window.maximized = true;
  window.position = Point{0, 0};
  window.size = Size{1920, 1080};
  memory.save_window_state(true);
  EXPECT_EQ(stored(), (WindowState{100, 80, 1240, 840, true, 1.0}));
  // Moves past the interval, so the unforced save does run and is shown to keep the geometry too.
  clock.now += 5000;
  memory.save_window_state(false);
  EXPECT_EQ(stored(), (WindowState{100, 80, 1240, 840, true, 1.0}));

  std::filesystem::remove(file());  // no record yet: the maximized geometry is taken
  memory.save_window_state(true);
  EXPECT_EQ(stored(), (WindowState{0, 0, 1920, 1080, true, 1.0}));
}

// Even a forced save is refused here, since the position of a minimized window is a placeholder
// far off the screen.
TEST_F(WindowMemoryTest, MinimizedWindowIsNeverRecorded) {
  memory.save_window_state(true);
  const std::string before = read_text(file());
  window.minimized = true;
  window.position = Point{-32000, -32000};
  memory.save_window_state(true);   // close requested while minimized
  memory.save_window_state(false);
  EXPECT_EQ(read_text(file()), before);
}

TEST_F(WindowMemoryTest, FailedQueriesStopOrFallBack) {
  window.minimized.reset();  // unknown: continue
  window.maximized.reset();  // unknown: not maximized
  window.scale.reset();      // unknown: 1.0
  memory.save_window_state(true);
  EXPECT_EQ(stored(), (WindowState{100, 80, 1240, 840, false, 1.0}));
  // Position and size are both needed for a record. The new width of 1000 must not appear, which
  // shows that the earlier file was left as it was.
  window.position.reset();
  window.size = Size{1000, 700};
  memory.save_window_state(true);
  EXPECT_EQ(stored()->w, 1240u) << "no position: nothing written";
}

// The timestamp stays 0 as well, so a later save is not held back by one that had nowhere to
// write.
TEST_F(WindowMemoryTest, WithoutAConfigFolderNothingIsWrittenNorTimed) {
  user.env.vars.clear();
  memory.save_window_state(true);
  EXPECT_EQ(memory.last_window_save_ms(), 0u);
  EXPECT_TRUE(files_under(user.root.path()).empty());
}

TEST_F(WindowMemoryTest, FailedWriteStillCountsForTheInterval) {
  // A folder with the file's name makes the write fail. The time is still taken, so a lasting
  // failure is retried once per interval and not on each move event.
  fs::create_directories(file());  // a folder where the file should be
  memory.save_window_state(true);
  EXPECT_EQ(memory.last_window_save_ms(), clock.now);
}

}  // namespace
}  // namespace lumvo
