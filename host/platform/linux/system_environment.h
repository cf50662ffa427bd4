// The Linux environment: process variables, /proc/self/exe, detached helper programs, and
// the system clock.
#pragma once
#include "platform/clock.h"
#include "platform/environment.h"

namespace lumvo {

class SystemEnvironment : public Environment {
 public:
  std::optional<std::string> get(const std::string& name) const override;
  ExePath executable_path() const override;
  void start_detached(const std::vector<std::string>& argv) override;
};

class SystemClock : public Clock {
 public:
  std::uint64_t now_ms() override;
};

}  // namespace lumvo
