// The wall clock, as milliseconds since 1970-01-01 UTC (0 for a reading before 1970).
#pragma once
#include <cstdint>

namespace lumvo {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint64_t now_ms() = 0;
};

}  // namespace lumvo
