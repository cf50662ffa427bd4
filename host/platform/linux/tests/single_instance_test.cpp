// One running instance per user: hand-over of the command line, stale sockets, and the
// check that the peer is the same user.
#include <gtest/gtest.h>
#include <glib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include <cstring>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>

#include "platform/linux/single_instance.h"

namespace lumvo {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder and a socket path in it, so tests do not share a socket.
// The instance under test serves on the default GLib main context, which the test thread itself
// must turn through spin_until; a client that waits for an answer therefore runs on another thread
// or in a child process, except where the missing answer is the point. Clients are either a second
// SingleInstance or a plain socket, which can send what a real launch would not.
struct SingleInstanceTest : ::testing::Test {
  fs::path dir;
  fs::path socket;
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so it needs a writable buffer.
    std::string tmpl = (fs::temp_directory_path() / "lumvo-si-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    socket = instance_socket_path(dir.string(), "/unused");
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the main loop until `done` or about five seconds have passed.
  template <typename Done>
  void spin_until(Done done) {
    for (int i = 0; i < 500 && !done(); ++i) {
      // Drains what is ready without blocking, so `done` is asked again about every 10 ms even
      // when no event comes.
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
};

// A client of our own making: connects, sends `text` (byte by byte with `gap` between
// them when given), closes its side and returns what came back before the end.
std::string talk_to(const fs::path& socket, const std::string& text, std::chrono::milliseconds gap = {}) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, socket.c_str());
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return "not connected";
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = gap.count() ? 1 : text.size();
    // A server that has hung up shows as a failed send, where SIGPIPE would end the whole test
    // program.
    if (::send(fd, text.data() + i, n, MSG_NOSIGNAL) <= 0) break;
    i += n;
    if (gap.count()) std::this_thread::sleep_for(gap);
  }
  ::shutdown(fd, SHUT_WR);
  // Shutting down the sending side marks the message's end while this side can still read. An
  // empty result means that nothing came back before the connection ended.
  std::string answer;
  char buf[16];
  ssize_t n;
  while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) answer.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return answer;
}

TEST_F(SingleInstanceTest, SocketIsNamedFromTheAppIdentifier) {
  EXPECT_EQ(instance_socket_path("/run/user/1000", "/home/u/.config/Lumvo"), "/run/user/1000/com.brivan.ofdviewer.sock");
  EXPECT_EQ(instance_socket_path("", "/home/u/.config/Lumvo"), "/home/u/.config/Lumvo/com.brivan.ofdviewer.sock");
}

// Covers one folder that works and four values that do not: unset, missing, a plain file in its
// place, and a folder without write permission.
TEST_F(SingleInstanceTest, ARuntimeFolderThatCannotTakeTheSocketCountsAsUnset) {
  const auto base = std::filesystem::temp_directory_path() / ("lumvo-runtime-" + std::to_string(::getpid()));
  std::filesystem::create_directories(base / "ok");
  std::ofstream(base / "a-file") << "x";
  EXPECT_EQ(usable_runtime_dir((base / "ok").string()), (base / "ok").string());
  EXPECT_EQ(usable_runtime_dir(""), "");
  EXPECT_EQ(usable_runtime_dir((base / "missing").string()), "");
  EXPECT_EQ(usable_runtime_dir((base / "a-file").string()), "");
  std::filesystem::create_directories(base / "read-only");
  // Mode 0500: the owner may list and enter it but not create files.
  std::filesystem::permissions(base / "read-only", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (::access((base / "read-only").c_str(), W_OK) != 0) {  // root may write anywhere
    EXPECT_EQ(usable_runtime_dir((base / "read-only").string()), "");
  }
  std::filesystem::remove_all(base);
}

TEST_F(SingleInstanceTest, LaterLaunchHandsItsArgumentsAndFolderOver) {
  SingleInstance first(socket);
  ASSERT_EQ(first.start({"lumvo"}, "/"), SingleInstance::Role::Primary);
  EXPECT_EQ(fs::status(socket).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none)
      << "only its owner may connect";
  std::vector<std::vector<std::string>> received;
  std::vector<std::string> folders;
  first.serve([&](std::vector<std::string> argv, std::string cwd) {
    received.push_back(std::move(argv));
    folders.push_back(std::move(cwd));
  });

  // start() blocks until the running instance answers, and that instance answers only while this
  // thread runs the main loop, so the launch needs a thread of its own.
  auto later = std::async(std::launch::async, [&] {
    SingleInstance second(socket);
    // Backslashes and Chinese characters must survive the message encoding; the byte 0xFF occurs
    // in no valid UTF-8 text.
    return second.start({"lumvo", "C:\\a\\b.PDF", "bad\xff.ofd", "文档.ofd"}, "/home/u");
  });
  spin_until([&] { return later.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  EXPECT_EQ(later.get(), SingleInstance::Role::HandedOver);
  spin_until([&] { return !received.empty(); });
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], (std::vector<std::string>{"lumvo", "C:\\a\\b.PDF", "", "文档.ofd"}))
      << "an argument that is not UTF-8 arrives empty, so every scan skips it";
  EXPECT_EQ(folders[0], "/home/u");
}

TEST_F(SingleInstanceTest, MalformedMessagesAreRefusedAndTheNextGoodOneStillArrives) {
  SingleInstance first(socket);
  ASSERT_EQ(first.start({"lumvo"}, "/"), SingleInstance::Role::Primary);
  std::vector<std::vector<std::string>> received;
  first.serve([&](std::vector<std::string> argv, std::string) { received.push_back(std::move(argv)); });
  // In turn: a wrong type for cwd, a string for argv, an array instead of an object, cut-off JSON,
  // nothing at all, and 2,097,152 brackets.
  const std::string malformed[] = {R"({"argv":[],"cwd":5})", R"({"argv":"a.ofd"})", "[1,2]", "{", "",
                                   std::string(2 << 20, '[')};
  for (const auto& text : malformed) {
    auto answer = std::async(std::launch::async, [&] { return talk_to(socket, text); });
    spin_until([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    EXPECT_EQ(answer.get(), "") << "no answer for " << text.substr(0, 40);
  }
  auto good = std::async(std::launch::async, [&] { return talk_to(socket, R"({"argv":["lumvo","a.ofd"],"cwd":"/w"})"); });
  spin_until([&] { return !received.empty(); });
  EXPECT_EQ(good.get(), "ok");
  // Exactly one entry, so none of the malformed messages reached the callback either.
  EXPECT_EQ(received, (std::vector<std::vector<std::string>>{{"lumvo", "a.ofd"}}));
}

TEST_F(SingleInstanceTest, ASlowClientNeitherStallsTheLoopNorHoldsItsPlace) {
  // The 0.9 s gap below is shorter than this 1.5 s read limit: a limit restarted by each byte
  // would not run out while the client sends, so the test passes only when the whole message
  // shares one.
  SingleInstance first(socket, {std::chrono::milliseconds(10000), std::chrono::milliseconds(1500)});
  ASSERT_EQ(first.start({"lumvo"}, "/"), SingleInstance::Role::Primary);
  std::vector<std::string> cwds;
  first.serve([&](std::vector<std::string>, std::string cwd) { cwds.push_back(std::move(cwd)); });
  // One byte every 0.9 s: the message would take a minute; the client is dropped at the
  // read deadline without an answer, and a launch meanwhile is served at once.
  auto slow = std::async(std::launch::async, [&] {
    return talk_to(socket, R"({"argv":["lumvo","slow.ofd"],"cwd":"/slow"})", std::chrono::milliseconds(900));
  });
  auto later = std::async(std::launch::async, [&] {
    // Gives the slow client time to connect first, so the quick launch finds it already there.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    SingleInstance second(socket);
    return second.start({"lumvo", "b.ofd"}, "/quick");
  });
  spin_until([&] { return !cwds.empty(); });
  EXPECT_EQ(cwds, std::vector<std::string>{"/quick"});
  EXPECT_EQ(slow.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the slow client is still sending";
  EXPECT_EQ(later.get(), SingleInstance::Role::HandedOver);
  // The main loop has to keep turning for the first instance to drop the client; the next send
  // then fails and talk_to returns.
  spin_until([&] { return slow.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  EXPECT_EQ(slow.get(), "") << "dropped at the deadline";
  EXPECT_EQ(cwds, std::vector<std::string>{"/quick"});
}

TEST_F(SingleInstanceTest, ALaunchThatGetsNoAnswerNeverBecomesASecondInstance) {
  const InstanceTimeouts quick{std::chrono::milliseconds(400), std::chrono::milliseconds(400)};
  auto first = std::make_unique<SingleInstance>(socket, quick);
  ASSERT_EQ(first->start({"lumvo"}, "/"), SingleInstance::Role::Primary);
  // The first holds the lock and its socket, but its loop never runs (busy or stopped).
  const auto started = std::chrono::steady_clock::now();
  SingleInstance second(socket, quick);
  // Called on the test thread itself, so nothing turns the main loop and no answer can come within
  // the 400 ms.
  EXPECT_EQ(second.start({"lumvo", "a.ofd"}, "/"), SingleInstance::Role::Unanswered);
  EXPECT_GE(std::chrono::steady_clock::now() - started, quick.answer) << "it waited for the answer";
  EXPECT_TRUE(fs::exists(socket)) << "the first instance's socket is left alone";

  first.reset();  // once the first has ended, the next launch takes its place
  SingleInstance third(socket, quick);
  EXPECT_EQ(third.start({"lumvo"}, "/"), SingleInstance::Role::Primary);
}

// Closing a bound socket leaves its file behind, and binding to that path again fails with
// EADDRINUSE, so a start has to clear the leftover first. No instance holds the lock here, which
// tells this case from a busy instance.
TEST_F(SingleInstanceTest, SocketLeftByAnInstanceThatDiedDoesNotBlockAStart) {
  // A bound socket file with nobody listening, as a killed instance leaves it.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, socket.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
  ASSERT_TRUE(fs::exists(socket));

  SingleInstance next(socket);
  EXPECT_EQ(next.start({"lumvo"}, "/"), SingleInstance::Role::Primary);
}

// The child reports through its exit code: 0 when refused, 1 when it got an answer, 3 when it
// could not change user, 4 when it could not connect, 5 when it could not write.
TEST_F(SingleInstanceTest, AnotherUsersHandOverIsRefused) {
  if (::getuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  SingleInstance first(socket);
  ASSERT_EQ(first.start({"lumvo"}, "/"), SingleInstance::Role::Primary);
  ::chmod(dir.c_str(), 0777);
  ::chmod(socket.c_str(), 0777);  // reachable, so only the credential check stands in the way
  int handed_over = 0;
  first.serve([&](std::vector<std::string>, std::string) { ++handed_over; });

  const pid_t child = ::fork();
  if (child == 0) {
    // The group goes first: once the user is no longer root, it may not be changed.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, socket.c_str());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) ::_exit(4);
    const char* message = R"({"argv":["lumvo","/tmp/evil.ofd"],"cwd":"/"})";
    if (::write(fd, message, std::strlen(message)) < 0) ::_exit(5);
    ::shutdown(fd, SHUT_WR);
    char ack[2];
    ::_exit(::read(fd, ack, 2) == 2 ? 1 : 0);  // refused peers get no answer
  }
  int status = 0;
  // WNOHANG keeps the wait from blocking, as the child in turn waits for the loop running here to
  // close its connection.
  spin_until([&] { return ::waitpid(child, &status, WNOHANG) == child; });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(handed_over, 0);
}

}  // namespace
}  // namespace lumvo
