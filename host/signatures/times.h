// Times as SES structures and certificates write them: UTCTime, GeneralizedTime, and the
// free texts some makers put in a BIT STRING ("2020-01-25T07:31:56.377Z").
#pragma once
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace lumvo::ses {

// Seconds since 1970 (UTC) of a time written as digits, with or without separators, in
// UTCTime (YYMMDDHHMM[SS]Z) or four-digit-year forms; a trailing "Z" or none both mean UTC.
std::optional<std::time_t> parse_time(std::string_view text);

// "YYYY-MM-DD HH:MM:SS" (UTC).
std::string format_time(std::time_t t);

// The text normalised when it can be read, else as written.
std::string readable_time(std::string_view text);

}  // namespace lumvo::ses
