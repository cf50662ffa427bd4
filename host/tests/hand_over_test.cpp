// The hand-over message: what a later launch sends, and how the running instance refuses
// anything of another shape.
#include <gtest/gtest.h>

#include "hand_over.h"

namespace lumvo {
namespace {

// Sends messages through serialize_hand_over and parse_hand_over and compares both ends, then
// gives the parser texts of the wrong shape. A message is a JSON object with `argv`, an array of
// strings, and `cwd`, a string that may be left out. A refusal is an empty optional, not an
// exception.
TEST(HandOverMessage, TravelsWholeAndUnreadableTextsArriveEmpty) {
  const HandOverMessage sent{{"lumvo", "C:\\a\\b.PDF", "bad\xff.ofd", "文档.ofd"}, "/home/u"};
  const auto received = parse_hand_over(serialize_hand_over(sent));
  ASSERT_TRUE(received);
  // The unreadable argument becomes an empty string and is not dropped, so the ones after it keep
  // their positions.
  EXPECT_EQ(received->argv, (std::vector<std::string>{"lumvo", "C:\\a\\b.PDF", "", "文档.ofd"}));
  EXPECT_EQ(received->cwd, "/home/u");
  EXPECT_EQ(parse_hand_over(serialize_hand_over({{"lumvo"}, "bad\xfe"}))->cwd, "");
  EXPECT_EQ(parse_hand_over(R"({"argv":["lumvo"]})"), (HandOverMessage{{"lumvo"}, ""})) << "no folder: none";
}

TEST(HandOverMessage, MessagesOfAnotherShapeAreRefusedWithoutThrowing) {
  const char* malformed[] = {
      R"({"argv":[],"cwd":5})",
      R"({"argv":["lumvo"],"cwd":null})",
      R"({"argv":["lumvo"],"cwd":["/"]})",
      R"({"argv":"lumvo a.ofd","cwd":"/"})",
      R"({"argv":["lumvo",7],"cwd":"/"})",
      R"({"argv":[["a.ofd"]],"cwd":"/"})",
      R"({"cwd":"/"})",
      R"(["lumvo","a.ofd"])",
      R"("a.ofd")",
      "",
      R"({"argv":["lumvo","a.ofd"],"cwd":"/")",
      "\xff\xfe{",
  };
  for (const char* text : malformed) {
    // Starts empty, so a throw would still pass the second check; EXPECT_NO_THROW is what catches
    // it.
    std::optional<HandOverMessage> parsed;
    EXPECT_NO_THROW(parsed = parse_hand_over(text)) << text;
    EXPECT_FALSE(parsed) << text;
  }
}

}  // namespace
}  // namespace lumvo
