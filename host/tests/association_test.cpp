// The .ofd association in the XDG places, its marker, and the mimeapps.list edits.
#include <gtest/gtest.h>

#include "association.h"
#include "fakes.h"
#include "mimeapps.h"

namespace lumvo {
namespace {

using namespace lumvo::testing;

// Exercises switching the association on and off in folders made for each test, then the text
// helpers for the Exec line and for mimeapps.list. Each test gets its own UserFolders, whose
// environment supplies the folder variables and the executable path and records the commands
// started; a test brings about a failure by changing that environment or by putting a file in the
// way. The list file is compared as a whole, so blank lines and order count.
struct AssociationTest : ::testing::Test {
  UserFolders user;
  // The icon is only compared as bytes, so it need not be a complete picture. The hex escape ends
  // at P, which is no hex digit, giving four bytes.
  const std::optional<std::string> icon = std::string("\x89PNG", 4);
  fs::path entry() const { return user.data("applications/lumvo.desktop"); }
  fs::path mimeapps() const { return user.config("mimeapps.list"); }
  fs::path marker() const { return user.config("Lumvo/assoc.flag"); }
};

TEST_F(AssociationTest, SwitchingOnWritesEveryPlaceThenTheMarker) {
  const auto r = set_association(user.env, true, icon);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.message, "已关联 .ofd 文件");
  const std::string desktop = read_text(entry());
  // Each line is sought with its newline, so a value with something appended does not pass.
  for (const std::string& line : std::vector<std::string>{"Type=Application", "Name=Lumvo", "Comment=Lumvo 文档", "MimeType=application/ofd;",
                                 "Exec=\"" + *user.env.exe + "\" %f",
                                 "Icon=" + user.data("applications/lumvo.png").string()})
    EXPECT_NE(desktop.find(line + "\n"), std::string::npos) << line;
  EXPECT_EQ(read_text(user.data("applications/lumvo.png")), *icon);
  EXPECT_EQ(read_text(mimeapps()),
            "[Default Applications]\napplication/ofd=lumvo.desktop\n\n[Added Associations]\napplication/ofd=lumvo.desktop;\n");
  const std::string package = read_text(user.data("mime/packages/lumvo-ofd.xml"));
  EXPECT_NE(package.find("<mime-type type=\"application/ofd\">"), std::string::npos);
  EXPECT_NE(package.find("<glob pattern=\"*.ofd\"/>"), std::string::npos);
  EXPECT_EQ(read_text(marker()), "ofd");
  EXPECT_EQ(read_assoc_marker(user.env), "ofd");
  // The size is asserted first because the next lines index into the list.
  ASSERT_EQ(user.env.started.size(), 2u) << "the desktop and MIME databases are refreshed";
  EXPECT_EQ(user.env.started[0], (std::vector<std::string>{"update-desktop-database", user.data("applications").string()}));
  EXPECT_EQ(user.env.started[1], (std::vector<std::string>{"update-mime-database", user.data("mime").string()}));
}

// The user's entry has the name of the package's system-wide entry and takes its place for the
// user, so it offers what that entry offers (the first one found, as the desktop reads them).
TEST(UserDesktopEntry, OffersWhatTheSystemEntryItStandsInForOffers) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> system_entries;  // folder under root, MimeType
    std::string types;
  };
  // The entry's own type comes first and is not repeated when the system entry has it too. A
  // missing closing semicolon is supplied, as for "image/png", and only the first entry found
  // counts: system2's PDF type stays out of the third case.
  const std::vector<Case> cases = {
      {"no system entry", {}, "application/ofd;"},
      {"the package's entry", {{"system", "application/ofd;application/pdf;"}}, "application/ofd;application/pdf;"},
      {"the first folder's entry", {{"system", "image/png"}, {"system2", "application/pdf;"}}, "application/ofd;image/png;"},
      {"a later folder's entry", {{"system2", "application/pdf;"}}, "application/ofd;application/pdf;"},
  };
  for (const Case& c : cases) {
    UserFolders user;
    // The order here is the search order, which the third case depends on.
    user.env.vars["XDG_DATA_DIRS"] = user.system().string() + ":" + (user.root / "system2").string();
    for (const auto& [folder, types] : c.system_entries)
      write_text(user.root / folder / "applications/lumvo.desktop", "[Desktop Entry]\nName=Lumvo\nMimeType=" + types + "\n");
    ASSERT_TRUE(set_association(user.env, true, std::nullopt).ok) << c.what;
    // The leading newline ties the key to the start of a line.
    EXPECT_NE(read_text(user.data("applications/lumvo.desktop")).find("\nMimeType=" + c.types + "\n"), std::string::npos) << c.what;
  }
}

TEST_F(AssociationTest, SwitchingOnTwiceGivesTheSameContent) {
  ASSERT_TRUE(set_association(user.env, true, icon).ok);
  const auto before = files_under(user.root.path());
  // The file names alone would not show a second "lumvo.desktop;" added to the list, so its text
  // is compared as well.
  const std::string list = read_text(mimeapps());
  const auto again = set_association(user.env, true, icon);
  EXPECT_EQ(again.message, "已关联 .ofd 文件");
  EXPECT_EQ(files_under(user.root.path()), before);
  EXPECT_EQ(read_text(mimeapps()), list);
}

TEST_F(AssociationTest, SwitchingOffRemovesOursAndKeepsEverythingElse) {
  write_text(mimeapps(),
             "# mine\n[Default Applications]\ntext/plain=gedit.desktop\n\n[Added Associations]\n"
             "application/ofd=other.desktop;\nimage/png=eog.desktop;\n");
  ASSERT_TRUE(set_association(user.env, true, icon).ok);
  // The new default goes at the end of its section, before the blank line, and in the added list
  // ours follows the other program's entry.
  EXPECT_EQ(read_text(mimeapps()),
            "# mine\n[Default Applications]\ntext/plain=gedit.desktop\napplication/ofd=lumvo.desktop\n\n"
            "[Added Associations]\napplication/ofd=other.desktop;lumvo.desktop;\nimage/png=eog.desktop;\n");

  const auto off = set_association(user.env, false, icon);
  EXPECT_TRUE(off.ok);
  EXPECT_EQ(off.message, "已取消 .ofd 关联");
  // This is the starting text again, byte for byte.
  EXPECT_EQ(read_text(mimeapps()),
            "# mine\n[Default Applications]\ntext/plain=gedit.desktop\n\n[Added Associations]\n"
            "application/ofd=other.desktop;\nimage/png=eog.desktop;\n");
  EXPECT_FALSE(fs::exists(entry()));
  EXPECT_FALSE(fs::exists(marker()));
  EXPECT_TRUE(fs::exists(user.data("mime/packages/lumvo-ofd.xml"))) << "the MIME type stays declared";
  EXPECT_EQ(read_assoc_marker(user.env), "");
}

// A default is removed only if it names our entry. The added list held nothing else, so its key
// goes too, while the section header stays.
TEST_F(AssociationTest, SwitchingOffLeavesAForeignDefaultAlone) {
  ASSERT_TRUE(set_association(user.env, true, icon).ok);
  write_text(mimeapps(), "[Default Applications]\napplication/ofd=other-reader.desktop\n\n[Added Associations]\n"
                         "application/ofd=lumvo.desktop;\n");
  EXPECT_TRUE(set_association(user.env, false, icon).ok);
  EXPECT_EQ(read_text(mimeapps()), "[Default Applications]\napplication/ofd=other-reader.desktop\n\n[Added Associations]\n");
  EXPECT_FALSE(fs::exists(entry()));
}

TEST_F(AssociationTest, SwitchingOffWhenNothingWasRegistered) {
  const auto off = set_association(user.env, false, icon);
  EXPECT_TRUE(off.ok);
  EXPECT_EQ(off.message, "已取消 .ofd 关联");
  EXPECT_FALSE(fs::exists(mimeapps())) << "nothing is created by switching off";
}

TEST_F(AssociationTest, UnsetConfigFolderFailsBothWaysWithoutTouchingAnything) {
  // Both must go: with HOME set, the XDG rules still give a config folder, .config below it.
  user.env.vars.erase("XDG_CONFIG_HOME");
  user.env.vars.erase("HOME");
  for (bool enable : {true, false}) {
    const auto r = set_association(user.env, enable, icon);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "无法定位用户数据目录");
  }
  // The folder is checked before the first write, so a failure leaves no partial registration.
  EXPECT_TRUE(files_under(user.root.path()).empty());
  EXPECT_TRUE(user.env.started.empty());
  EXPECT_EQ(read_assoc_marker(user.env), "");
}

TEST_F(AssociationTest, MissingExecutablePathIsReportedFirst) {
  user.env.exe.reset();
  const auto r = set_association(user.env, true, icon);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "无法获取程序路径：文件不存在");
}

TEST_F(AssociationTest, FirstFailingWriteStopsWithItsPathAndNoMarker) {
  // A plain file in the folder's place makes the write fail even for root, whom permission bits
  // would not stop.
  write_text(user.data("applications"), "a file where the folder should be");
  const auto r = set_association(user.env, true, icon);
  EXPECT_FALSE(r.ok);
  // rfind with position 0 tests for a prefix, leaving the system's reason after the bracket open.
  // The icon is named because it is the write that fails first.
  EXPECT_EQ(r.message.rfind("无法写入文件关联 " + user.data("applications/lumvo.png").string() + "（", 0), 0u) << r.message;
  EXPECT_FALSE(fs::exists(mimeapps()));
  EXPECT_FALSE(fs::exists(marker()));
  EXPECT_TRUE(user.env.started.empty());
}

// The marker comes last, so a failed result here does not mean that nothing was registered.
TEST_F(AssociationTest, UnwritableMarkerIsReportedAfterTheRegistration) {
  write_text(user.config("Lumvo"), "a file where the folder should be");
  const auto r = set_association(user.env, true, icon);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message.rfind("写入标记失败：", 0), 0u) << r.message;
  EXPECT_TRUE(fs::exists(entry()));
}

TEST_F(AssociationTest, MarkerTextDecidesTheState) {
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, ""},
      {"", ""},
      {"ofd", "ofd"},
      {"other", "other"},
      {"\xff\xfe", "ofd"},  // present but not text: still associated
  };
  for (const auto& [content, expected] : cases) {
    std::error_code ec;
    // Each row starts without a marker, so the row that expects none does not see the previous
    // one's file.
    fs::remove(marker(), ec);
    if (content) write_text(marker(), *content);
    EXPECT_EQ(read_assoc_marker(user.env), expected);
  }
}

TEST(DesktopExecLine, QuotesThePathWhole) {
  EXPECT_EQ(desktop_exec_line("/opt/my apps/lumvo"), "\"/opt/my apps/lumvo\" %f");
  // Quote, dollar, backslash and backtick each get a backslash. A percent sign is doubled, since a
  // single one starts a field code; the real code, %f, stays outside the quotes.
  EXPECT_EQ(desktop_exec_line("/a\"b/$x\\y`z%"), "\"/a\\\"b/\\$x\\\\y\\`z%%\" %f");
}

// Keys are found only within their section, and comment lines are not keys. Other lines keep their
// bytes, even a CRLF ending among LF ones. Passing std::nullopt deletes the key's line, and a
// missing section is created.
TEST(MimeappsEdit, OnlyTheOneKeyChanges) {
  const std::string text = "[Default Applications]\r\na=1\n#comment=x\n\n[Other]\nb=2\n";
  EXPECT_EQ(ini_value(text, "Default Applications", "a"), "1");
  EXPECT_EQ(ini_value(text, "Other", "a"), std::nullopt);
  EXPECT_EQ(ini_value(text, "Default Applications", "#comment"), std::nullopt);
  EXPECT_EQ(ini_with_value(text, "Other", "c", std::string("3")),
            "[Default Applications]\r\na=1\n#comment=x\n\n[Other]\nb=2\nc=3\n");
  EXPECT_EQ(ini_with_value(text, "Default Applications", "a", std::nullopt),
            "[Default Applications]\r\n#comment=x\n\n[Other]\nb=2\n");
  EXPECT_EQ(ini_with_value("", "New", "k", std::string("v")), "[New]\nk=v\n");
  EXPECT_EQ(list_with("x.desktop;", "lumvo.desktop"), "x.desktop;lumvo.desktop;");
  EXPECT_EQ(list_with("lumvo.desktop", "lumvo.desktop"), "lumvo.desktop;");
  EXPECT_EQ(list_without("a;lumvo.desktop;b;", "lumvo.desktop"), "a;b;");
  // An emptied list is an empty string, without a lone semicolon.
  EXPECT_EQ(list_without("lumvo.desktop;", "lumvo.desktop"), "");
}

}  // namespace
}  // namespace lumvo
