// Reading the command line: help, version, signature checks, and launches left alone.
#include <gtest/gtest.h>

#include "command_line.h"
#include "data_folder.h"

namespace lumvo {
namespace {

using Mode = CommandLine::Mode;

// Checks parse_command_line on argument vectors alone: a table fixes the mode, the files and the
// json flag for each launch, and a second test reads the text that help, a refusal and the version
// produce. In the table a document named in an ordinary launch leaves files empty; the list is
// filled for the verify mode.
TEST(ParseCommandLine, ChoosesTheModeAndRefusesOptionsItDoesNotKnow) {
  const struct {
    std::vector<std::string> argv;
    Mode mode;
    std::vector<std::string> files;
    bool json;
  } cases[] = {
      {{"lumvo"}, Mode::Program, {}, false},
      {{"lumvo", "/home/u/发票.ofd"}, Mode::Program, {}, false},
      {{"lumvo", "--foo", "D:\\Doc.OFD"}, Mode::Error, {}, false},
      {{"lumvo", "-x"}, Mode::Error, {}, false},
      {{"lumvo", "--", "-名字以减号开头.ofd"}, Mode::Program, {}, false},
      {{"lumvo", "--assoc=on"}, Mode::Program, {}, false},                // left to the association mode
      {{"lumvo", "--version=x"}, Mode::Error, {}, false},
      {{"lumvo", "--help"}, Mode::Help, {}, false},
      {{"lumvo", "-h", "a.ofd"}, Mode::Help, {}, false},
      {{"lumvo", "--version"}, Mode::Version, {}, false},
      {{"lumvo", "--verify", "a.ofd", "b.ofd"}, Mode::Verify, {"a.ofd", "b.ofd"}, false},
      {{"lumvo", "--verify", "a.ofd", "--json"}, Mode::Verify, {"a.ofd"}, true},
      {{"lumvo", "--json", "--verify", "a.ofd"}, Mode::Verify, {"a.ofd"}, true},
      {{"lumvo", "--verify", "a.ofd", "--json", "b.ofd"}, Mode::Verify, {"a.ofd", "b.ofd"}, true},
      {{"lumvo", "--verify"}, Mode::Error, {}, false},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse_command_line(c.argv);
    // The last argument labels a failure; back() is valid because each row holds at least the
    // program name.
    EXPECT_EQ(line.mode, c.mode) << c.argv.back();
    EXPECT_EQ(line.files, c.files) << c.argv.back();
    EXPECT_EQ(line.json, c.json) << c.argv.back();
  }
}

TEST(ParseCommandLine, HelpNamesTheOptionsInChineseAndVersionIsTheProjectVersion) {
  const std::string help = parse_command_line({"lumvo", "--help"}).text;
  for (const char* option : {"--verify", "--json", "--version", "--assoc=on|off", "--convert", "--dpi", "--out"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  // Here npos is the wanted result: none of these English words may appear in the help.
  for (const char* english : {"Usage", "Options", "TEXT", "INT"}) EXPECT_EQ(help.find(english), std::string::npos) << english;
  const std::string refused = parse_command_line({"lumvo", "--foo"}).text;
  // rfind with start position 0 can match at index 0 or not at all, so this is a starts-with test:
  // the refusal names the option first and then goes on with the usage.
  EXPECT_EQ(refused.rfind("不认识的选项：--foo\n用法：", 0), 0u) << refused;
  EXPECT_EQ(parse_command_line({"lumvo", "--version"}).text, std::string("Lumvo ") + kVersion);
}

}  // namespace
}  // namespace lumvo
