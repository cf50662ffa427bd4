// Work that must run in the order it was asked for, on whichever worker threads run it: a
// ticket is taken where the work is asked for (in order), and the work waits for its turn.
// Every ticket taken must be run, or the later ones wait for ever.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace lumvo {

class SerialTurns {
 public:
  std::uint64_t take_ticket() {
    std::lock_guard guard(lock_);
    return next_++;
  }

  // Runs `work` once every earlier ticket's work has run, and no other work beside it.
  template <typename Work>
  void run(std::uint64_t ticket, Work&& work) {
    std::unique_lock guard(lock_);
    turn_.wait(guard, [&] { return serving_ == ticket; });
    work();
    ++serving_;
    turn_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable turn_;
  std::uint64_t next_ = 0, serving_ = 0;
};

}  // namespace lumvo
