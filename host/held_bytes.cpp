// One-time bytes for the page (see held_bytes.h).
#include "held_bytes.h"

#include <utility>
#include <vector>

namespace lumvo {

void HeldBytes::hold(const std::string& token, std::string bytes, Clock::time_point now) {
  entries_[token] = Entry{std::move(bytes), now + kLifetime, {}};
}

void HeldBytes::promise(const std::string& token, Clock::time_point now) {
  entries_[token] = Entry{std::nullopt, now + kLifetime, {}};
}

void HeldBytes::keep(const std::string& token, std::optional<std::string> bytes, Clock::time_point now) {
  const auto it = entries_.find(token);
  // Bytes that arrive after their promise expired, or for a token already filled, are dropped.
  if (it == entries_.end() || it->second.bytes) return;
  if (!bytes || it->second.waiting) {
    Deliver waiting = std::move(it->second.waiting);
    // The entry goes before the callback runs, so a callback that calls back into this object
    // finds the token used up.
    entries_.erase(it);
    if (waiting) waiting(std::move(bytes));
    return;
  }
  it->second.bytes = std::move(bytes);
  // The lifetime starts again here: promised at 0 s and kept at 40 s, the bytes last until 100 s.
  it->second.expires = now + kLifetime;
}

void HeldBytes::take(const std::string& token, Deliver deliver, Clock::time_point now) {
  drop_expired(now);
  const auto it = entries_.find(token);
  // A second fetch while one is waiting gets nothing; the first keeps its place.
  if (it == entries_.end() || it->second.waiting) return deliver(std::nullopt);
  if (!it->second.bytes) {
    it->second.waiting = std::move(deliver);
    return;
  }
  std::string bytes = std::move(*it->second.bytes);
  entries_.erase(it);
  deliver(std::move(bytes));
}

void HeldBytes::drop_expired(Clock::time_point now) {
  // Callbacks run only after the erasing is done, since one that changed the map during the walk
  // would break it.
  std::vector<Deliver> unanswered;
  std::erase_if(entries_, [&](auto& entry) {
    if (entry.second.expires >= now) return false;
    if (entry.second.waiting) unanswered.push_back(std::move(entry.second.waiting));
    return true;
  });
  for (auto& deliver : unanswered) deliver(std::nullopt);
}

}  // namespace lumvo
