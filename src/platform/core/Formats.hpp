#pragma once
// The number formats the game shows.
#include <string>

namespace tb::fmtx {

// "#,#": digit groups of the device's number format; zero shows as the empty text.
std::string groupedInt(long long value);
// "{0:0}:{1:00}": minutes, a colon, two-digit seconds.
std::string minutesSeconds(int minutes, int seconds);
// "00": at least two digits.
std::string twoDigits(int value);
// "F0": a float rounded to a whole number (halves away from zero).
std::string fixed0(double value);

// The grouping separator in use ("," when the device's locale has none).
std::string groupSeparator();
void setGroupSeparatorForTests(const std::string& sep);

}  // namespace tb::fmtx
