// One-time bytes for the page: ready or promised, one fetch each, a fetch that comes first
// waits, and nothing outlives its time or waits for ever.
#include "held_bytes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace lumvo {
namespace {

using Clock = HeldBytes::Clock;
// Drives HeldBytes with invented times counted from t0, so expiry is tested without sleeping.
// Bytes arrive at once by hold, or by promise and a later keep. A take is answered through its
// callback, at once or, for a promise still open, when keep or drop_expired settles it. Fetches
// records the answers in order, with nullopt for nothing to deliver.
const Clock::time_point t0{};

// The callback from one() captures `this`, so the object must stay in place while a take is
// unanswered.
struct Fetches {
  std::vector<std::optional<std::string>> got;
  HeldBytes::Deliver one() {
    return [this](std::optional<std::string> bytes) { got.push_back(std::move(bytes)); };
  }
};

TEST(HeldBytes, HeldBytesServeOneFetch) {
  HeldBytes held;
  Fetches f;
  held.hold("a", "abc", t0);
  held.take("a", f.one(), t0);
  // A spent token answers just like one that was never known.
  held.take("a", f.one(), t0);
  held.take("unknown", f.one(), t0);
  ASSERT_EQ(f.got.size(), 3u);
  EXPECT_EQ(f.got[0], std::optional<std::string>("abc"));
  EXPECT_EQ(f.got[1], std::nullopt);
  EXPECT_EQ(f.got[2], std::nullopt);
  EXPECT_EQ(held.size(), 0u);
}

TEST(HeldBytes, PromisedBytesGoToTheFetchThatCameFirstOrWaitForOne) {
  HeldBytes held;
  Fetches early;
  held.promise("p", t0);
  held.take("p", early.one(), t0);
  EXPECT_TRUE(early.got.empty()) << "the fetch waits for the read";
  Fetches second;
  held.take("p", second.one(), t0);
  ASSERT_EQ(second.got.size(), 1u) << "one fetch per token, even while the first waits";
  EXPECT_EQ(second.got[0], std::nullopt);
  // The waiting callback runs inside keep, so the answer is there on the next line and nothing
  // stays held.
  held.keep("p", std::string("doc"), t0);
  ASSERT_EQ(early.got.size(), 1u);
  EXPECT_EQ(early.got[0], std::optional<std::string>("doc"));
  EXPECT_EQ(held.size(), 0u);

  Fetches late;
  held.promise("q", t0);
  held.keep("q", std::string("later"), t0 + std::chrono::seconds(50));
  // At 100 s the bytes are 50 s old counted from the keep, but 100 s old counted from the promise.
  held.take("q", late.one(), t0 + std::chrono::seconds(100));  // its time runs from the keep
  ASSERT_EQ(late.got.size(), 1u);
  EXPECT_EQ(late.got[0], std::optional<std::string>("later"));
}

TEST(HeldBytes, AFailedReadAnswersTheWaitingFetchWithNothing) {
  HeldBytes held;
  Fetches waiting, after;
  held.promise("p", t0);
  held.take("p", waiting.one(), t0);
  // Keeping nullopt spends the token too, so the later take is answered at once and does not wait.
  held.keep("p", std::nullopt, t0);
  held.take("p", after.one(), t0);
  ASSERT_EQ(waiting.got.size(), 1u);
  EXPECT_EQ(waiting.got[0], std::nullopt);
  ASSERT_EQ(after.got.size(), 1u);
  EXPECT_EQ(after.got[0], std::nullopt);
  held.keep("p", std::string("too late"), t0);  // a keep for a token gone does nothing
  EXPECT_EQ(held.size(), 0u);
}

TEST(HeldBytes, ExpiredBytesGoAndAFetchWaitingForThemIsAnswered) {
  HeldBytes held;
  Fetches waiting, late;
  held.hold("old", "x", t0);
  held.promise("never", t0);
  held.take("never", waiting.one(), t0);
  // One second past the lifetime, so the test does not depend on whether the exact limit counts as
  // expired.
  held.drop_expired(t0 + HeldBytes::kLifetime + std::chrono::seconds(1));
  EXPECT_EQ(held.size(), 0u);
  ASSERT_EQ(waiting.got.size(), 1u);
  EXPECT_EQ(waiting.got[0], std::nullopt);
  held.take("old", late.one(), t0 + HeldBytes::kLifetime + std::chrono::seconds(1));
  EXPECT_EQ(late.got[0], std::nullopt);
}

}  // namespace
}  // namespace lumvo
