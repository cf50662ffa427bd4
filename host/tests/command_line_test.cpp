// Reading the command line: help, version, signature checks, and launches left alone.
#include <gtest/gtest.h>

#include "command_line.h"
#include "data_folder.h"

namespace lumvo {
namespace {

using Mode = CommandLine::Mode;

TEST(ParseCommandLine, ChoosesTheModeAndNeverRefusesADesktopLaunch) {
  const struct {
    std::vector<std::string> argv;
    Mode mode;
    std::vector<std::string> files;
    bool json;
  } cases[] = {
      {{"lumvo"}, Mode::Program, {}, false},
      {{"lumvo", "/home/u/发票.ofd"}, Mode::Program, {}, false},
      {{"lumvo", "--foo", "D:\\Doc.OFD"}, Mode::Program, {}, false},       // unknown options pass
      {{"lumvo", "--assoc=on"}, Mode::Program, {}, false},                // left to the association mode
      {{"lumvo", "--version=x"}, Mode::Program, {}, false},               // malformed: launch as usual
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
    EXPECT_EQ(line.mode, c.mode) << c.argv.back();
    EXPECT_EQ(line.files, c.files) << c.argv.back();
    EXPECT_EQ(line.json, c.json) << c.argv.back();
  }
}

TEST(ParseCommandLine, HelpNamesTheOptionsAndVersionIsTheProjectVersion) {
  const std::string help = parse_command_line({"lumvo", "--help"}).text;
  for (const char* option : {"--verify", "--json", "--version", "--assoc"}) EXPECT_NE(help.find(option), std::string::npos) << option;
  EXPECT_EQ(parse_command_line({"lumvo", "--version"}).text, std::string("Lumvo ") + kVersion);
}

}  // namespace
}  // namespace lumvo
