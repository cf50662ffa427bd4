// Bytes the host hands the page at one-time token addresses: those of read_file, ready when
// their token is given out, and the start-up document's, promised before the page loads
// and kept once the read in the background is done. A fetch that comes before its bytes
// waits for them. Each token serves one fetch; unfetched bytes go after their lifetime.
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace lumvo {

class HeldBytes {
 public:
  using Clock = std::chrono::steady_clock;
  // Receives the bytes, or nothing when the token names none (unknown, used, expired, failed).
  using Deliver = std::function<void(std::optional<std::string>)>;
  static constexpr std::chrono::seconds kLifetime{60};

  // Keeps `bytes` for one fetch of `token`.
  void hold(const std::string& token, std::string bytes, Clock::time_point now);
  // Names bytes still being read: `keep` gives them (or, with nothing, says the read failed).
  void promise(const std::string& token, Clock::time_point now);
  void keep(const std::string& token, std::optional<std::string> bytes, Clock::time_point now);

  // The one fetch of `token`: delivered now, or once the promised bytes are kept.
  void take(const std::string& token, Deliver deliver, Clock::time_point now);

  // Lets go of what has outlived its time; a fetch still waiting gets nothing.
  void drop_expired(Clock::time_point now);

  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::optional<std::string> bytes;  // nothing while promised
    Clock::time_point expires;
    Deliver waiting;  // a fetch that came first
  };
  std::map<std::string, Entry> entries_;
};

}  // namespace lumvo
