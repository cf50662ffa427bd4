// Locating the UI state file and moving an older file into place.
#include <gtest/gtest.h>
#include <unistd.h>

#include "fakes.h"
#include "state_file.h"

namespace lumvo {
namespace {

using namespace lumvo::testing;

// Checks how state_file_path picks the UI state file when copies may lie in the current folder, an
// older config folder or beside the program. Each test lays out files under UserFolders, calls the
// function, then inspects both the returned path and the files, because the call itself does the
// move. The last test covers app_dir, which finds the program's folder.
struct StateFileTest : ::testing::Test {
  UserFolders user;
  fs::path current() const { return user.config("Lumvo/dir-edozev-state.json"); }
  fs::path older() const { return user.config("DIREdozev/dir-edozev-state.json"); }
  fs::path beside_exe() const { return user.root / "opt/dir-edozev-state.json"; }
};

TEST_F(StateFileTest, CurrentFileWinsAndOlderFilesStayWhereTheyAre) {
  write_text(current(), "current");
  write_text(older(), "older");
  write_text(beside_exe(), "legacy");
  EXPECT_EQ(state_file_path(user.env), current());
  EXPECT_EQ(read_text(current()), "current");
  EXPECT_TRUE(fs::exists(older()));
  EXPECT_TRUE(fs::exists(beside_exe()));
}

// Two older files compete here. The one in the older config folder is moved and its folder goes
// with it, so even the unrelated other.txt must be gone.
TEST_F(StateFileTest, OlderFolderIsMovedAndRemovedWhole) {
  write_text(older(), R"({"recent":["a.ofd"]})");
  write_text(user.config("DIREdozev/other.txt"), "x");
  write_text(beside_exe(), "legacy");
  EXPECT_EQ(state_file_path(user.env), current());
  EXPECT_EQ(read_text(current()), R"({"recent":["a.ofd"]})");
  EXPECT_FALSE(fs::exists(user.config("DIREdozev")));
  EXPECT_TRUE(fs::exists(beside_exe())) << "the older folder's file wins; the one beside the program stays";
}

TEST_F(StateFileTest, FileBesideTheProgramIsMovedWhenNothingNewerExists) {
  write_text(beside_exe(), "legacy");
  EXPECT_EQ(state_file_path(user.env), current());
  EXPECT_EQ(read_text(current()), "legacy");
  EXPECT_FALSE(fs::exists(beside_exe()));
  EXPECT_EQ(files_under(user.config("Lumvo")), std::vector<std::string>{"dir-edozev-state.json"})
      << "the move leaves no temporary file behind";
}

// With nothing to move, the path still comes back with its folder ready for a first save; the file
// itself is not created.
TEST_F(StateFileTest, NothingAnywhereGivesTheCurrentPathWithItsFolderCreated) {
  EXPECT_EQ(state_file_path(user.env), current());
  EXPECT_TRUE(fs::is_directory(user.config("Lumvo")));
  EXPECT_FALSE(fs::exists(current()));
}

TEST_F(StateFileTest, WithoutAUsableConfigFolderNoStateIsKeptAnywhere) {
  write_text(beside_exe(), "legacy");
  user.env.vars.erase("XDG_CONFIG_HOME");
  user.env.vars.erase("HOME");
  EXPECT_EQ(state_file_path(user.env), std::nullopt);

  // No folder can be created beneath a regular file, and HOME is still erased from above, so there
  // is nothing to fall back on.
  write_text(user.root / "blocker", "a file where the folder should be");
  user.env.vars["XDG_CONFIG_HOME"] = (user.root / "blocker").string();
  EXPECT_EQ(state_file_path(user.env), std::nullopt);
  EXPECT_EQ(read_text(beside_exe()), "legacy") << "the file beside the program is neither read nor written";
}

TEST_F(StateFileTest, AFileBesideTheProgramThatOthersCouldWriteIsNotAdopted) {
  write_text(beside_exe(), "planted");
  fs::permissions(beside_exe(), fs::perms::others_write, fs::perm_options::add);
  EXPECT_EQ(state_file_path(user.env), current());
  EXPECT_FALSE(fs::exists(current()));
  // Giving a file to another user normally needs root, so other runs skip this part. The write bit
  // is taken away again to leave ownership as the one reason to refuse.
  if (::geteuid() == 0 && ::chown(beside_exe().c_str(), 65534, 65534) == 0) {
    fs::permissions(beside_exe(), fs::perms::others_write, fs::perm_options::remove);
    EXPECT_EQ(state_file_path(user.env), current());
    EXPECT_FALSE(fs::exists(current())) << "another user's file is never taken";
  }
}

TEST_F(StateFileTest, HomeStandsInForAnUnsetConfigFolder) {
  user.env.vars.erase("XDG_CONFIG_HOME");
  EXPECT_EQ(state_file_path(user.env), user.root / "home/.config/Lumvo/dir-edozev-state.json");
}

TEST(AppDir, FolderOfTheExecutableOrDot) {
  FakeEnvironment env;
  env.exe = "/opt/lumvo/lumvo";
  EXPECT_EQ(app_dir(env), "/opt/lumvo");
  // A bare program name has no folder part, which must give a dot and not an empty path.
  env.exe = "lumvo";
  EXPECT_EQ(app_dir(env), ".");
  env.exe.reset();
  EXPECT_EQ(app_dir(env), ".");
}

}  // namespace
}  // namespace lumvo
