// Reading SES and certificate times (see times.h).
#include "times.h"

#include <cctype>

namespace lumvo::ses {

// Reduces a written time to its digits, brings them to the 14-digit form YYYYMMDDHHMMSS,
// range-checks the fields and converts them as UTC. For example, "200125073156Z" gives 12 digits
// and becomes 20200125073156. format_time does the reverse, and readable_time chains the two,
// returning the original text when parsing fails.
std::optional<std::time_t> parse_time(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (c == '.' || c == '+' || (c == '-' && digits.size() >= 14)) break;  // fractions and zones
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  }
  if (digits.size() == 10 || digits.size() == 12) {  // UTCTime: two-digit years, 1950–2049
    const int yy = std::stoi(digits.substr(0, 2));
    digits = (yy >= 50 ? "19" : "20") + digits;
  }
  // Only a time without seconds still has 12 digits here: 2001250731 became 202001250731 above and
  // now ends in 00.
  if (digits.size() == 12) digits += "00";
  if (digits.size() != 14) return std::nullopt;
  std::tm tm{};
  tm.tm_year = std::stoi(digits.substr(0, 4)) - 1900;
  tm.tm_mon = std::stoi(digits.substr(4, 2)) - 1;
  tm.tm_mday = std::stoi(digits.substr(6, 2));
  tm.tm_hour = std::stoi(digits.substr(8, 2));
  tm.tm_min = std::stoi(digits.substr(10, 2));
  tm.tm_sec = std::stoi(digits.substr(12, 2));
  if (tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 60)
    return std::nullopt;
  return timegm(&tm);
}

std::string format_time(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

std::string readable_time(std::string_view text) {
  const auto t = parse_time(text);
  return t ? format_time(*t) : std::string(text);
}

}  // namespace lumvo::ses
