// One running instance per user: hand-over of the command line, stale sockets, and the
// check that the peer is the same user.
#include <gtest/gtest.h>
#include <glib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <future>
#include <optional>
#include <thread>

#include "platform/linux/single_instance.h"

namespace lumvo {
namespace {

namespace fs = std::filesystem;

struct SingleInstanceTest : ::testing::Test {
  fs::path dir;
  fs::path socket;
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "lumvo-si-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    socket = instance_socket_path(dir.string(), "/unused");
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the main loop until `done` or about five seconds have passed.
  template <typename Done>
  void spin_until(Done done) {
    for (int i = 0; i < 500 && !done(); ++i) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
};

TEST_F(SingleInstanceTest, SocketIsNamedFromTheAppIdentifier) {
  EXPECT_EQ(instance_socket_path("/run/user/1000", "/home/u/.config/Lumvo"), "/run/user/1000/com.brivan.ofdviewer.sock");
  EXPECT_EQ(instance_socket_path("", "/home/u/.config/Lumvo"), "/home/u/.config/Lumvo/com.brivan.ofdviewer.sock");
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

  auto later = std::async(std::launch::async, [&] {
    SingleInstance second(socket);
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
  spin_until([&] { return ::waitpid(child, &status, WNOHANG) == child; });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(handed_over, 0);
}

}  // namespace
}  // namespace lumvo
