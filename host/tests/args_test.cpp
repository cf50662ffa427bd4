// Reading the command line: the document argument and the association switch.
#include <gtest/gtest.h>

#include "args.h"

namespace lumvo {
namespace {

using Argv = std::vector<std::string>;

// Pins how the two command-line scanners choose among arguments, each through a table of argv
// vectors and expected optionals. Both skip the first element, so a row needs a program path
// before the argument under test. The document rows show that the ending is compared without
// regard to case while the text comes back as typed, and that the scan goes on past an unsuitable
// argument.
TEST(FindDocumentArg, TakesTheFirstOfdOrPdfAfterTheProgramPathAsTyped) {
  const struct {
    Argv argv;
    std::optional<std::string> expected;
  } cases[] = {
      {{"lumvo", "--foo", "D:\\Doc.OFD"}, "D:\\Doc.OFD"},
      {{"lumvo", "a.txt"}, std::nullopt},
      {{"lumvo"}, std::nullopt},
      {{"x.pdf"}, std::nullopt},                                   // the program path is never examined
      {{"lumvo", "b.pdf", "a.ofd"}, "b.pdf"},
      {{"lumvo", ".pdf"}, ".pdf"},                                 // four bytes are enough
      {{"lumvo", "pdf"}, std::nullopt},
      {{"lumvo", "notes.ofd.txt", "C:\\a\\b.PDF"}, "C:\\a\\b.PDF"},
      {{"lumvo", "/home/u/文档/发票.ofd"}, "/home/u/文档/发票.ofd"},
      {{"lumvo", "bad\xff.ofd", "good.ofd"}, "good.ofd"},           // not UTF-8: skipped
      {{"lumvo", "relative/x.Pdf"}, "relative/x.Pdf"},
  };
  // The failure text takes the last argument, so each row needs at least one element.
  for (const auto& c : cases) EXPECT_EQ(find_document_arg(c.argv), c.expected) << c.argv.back();
}

// Anything starting with "--assoc" counts as the switch, even "--associate". Only the exact values
// "on" and "off" select those modes: "--assoc=on=off" has the value "on=off" and so reports the
// status. The first switch wins.
TEST(FindAssocArg, ModeIsTheExactTextAfterTheFirstEquals) {
  const struct {
    Argv argv;
    std::optional<AssocMode> expected;
  } cases[] = {
      {{"lumvo", "--assoc"}, AssocMode::Status},
      {{"lumvo", "--assoc=on"}, AssocMode::On},
      {{"lumvo", "--assoc=off"}, AssocMode::Off},
      {{"lumvo", "--assoc=On"}, AssocMode::Status},
      {{"lumvo", "--assoc=ON"}, AssocMode::Status},
      {{"lumvo", "--assoc=status"}, AssocMode::Status},
      {{"lumvo", "--assoc= on"}, AssocMode::Status},
      {{"lumvo", "--assoc=on=off"}, AssocMode::Status},
      {{"lumvo", "--associate"}, AssocMode::Status},
      {{"lumvo", "a.ofd", "--assoc=off"}, AssocMode::Off},
      {{"lumvo", "--assoc=on", "--assoc=off"}, AssocMode::On},
      {{"lumvo", "-assoc=on"}, std::nullopt},
      {{"lumvo", "--ASSOC=on"}, std::nullopt},
      {{"--assoc=on"}, std::nullopt},
      {{"lumvo", "a.ofd"}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(find_assoc_arg(c.argv), c.expected) << c.argv.back();
}

}  // namespace
}  // namespace lumvo
