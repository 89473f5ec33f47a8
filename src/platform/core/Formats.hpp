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

// "0%": a whole percentage, with the space the language puts before the sign.
std::string percent(int value);
// "1.5": one decimal, with the language's decimal sign ("1,5" in German).
std::string oneDecimal(double value);

// How the language in use writes numbers; the running engine's (English's until the game
// chooses a language).
struct NumberFormat {
    std::string groupSeparator = ",";
    std::string decimalSeparator = ".";
    int minGroupingDigits = 1;  // 2: a four-digit number stays ungrouped
    std::string percentSpace;   // between a number and "%"
};
const NumberFormat& numberFormat();
void setNumberFormat(NumberFormat format);

// The grouping separator in use.
std::string groupSeparator();
void setGroupSeparatorForTests(const std::string& sep);

}  // namespace tb::fmtx
