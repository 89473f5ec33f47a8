/*
 * Turns numbers into the text the player sees. The separators and the percent spacing come from
 * one NumberFormat kept for each engine, so setting it changes what later calls return; times,
 * padded numbers and whole-number rounding do not depend on it.
 */
#include "platform/core/Formats.hpp"

#include "platform/core/PerEngine.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace tb::fmtx {

namespace {
PerEngine<NumberFormat>& current() {
    static PerEngine<NumberFormat> format;
    return format;
}
}  // namespace

const NumberFormat& numberFormat() { return current().get(); }
void setNumberFormat(NumberFormat format) { current() = std::move(format); }

std::string groupSeparator() { return numberFormat().groupSeparator; }

void setGroupSeparatorForTests(const std::string& sep) { current().get().groupSeparator = sep; }

std::string groupedInt(long long value) {
    if (value == 0) return "";
    const bool neg = value < 0;
    // Negating as unsigned gives the right magnitude even for the smallest long long, whose
    // negation would overflow.
    unsigned long long v = neg ? 0ULL - (unsigned long long)value : (unsigned long long)value;
    std::string digits = std::to_string(v);
    std::string out;
    const NumberFormat& f = numberFormat();
    const int n = int(digits.size());
    // A minimum of 1 groups from four digits (1,234); 2 leaves 1234 alone and groups 12,345.
    const bool grouped = n >= 3 + std::max(1, f.minGroupingDigits);
    for (int i = 0; i < n; ++i) {
        out += digits[size_t(i)];
        const int left = n - 1 - i;
        if (grouped && left > 0 && left % 3 == 0) out += f.groupSeparator;
    }
    return neg ? "-" + out : out;
}

std::string oneDecimal(double value) {
    std::string s = fmt::format("{:.1f}", value);
    if (const size_t dot = s.find('.'); dot != std::string::npos) s.replace(dot, 1, numberFormat().decimalSeparator);
    return s;
}

std::string percent(int value) { return std::to_string(value) + numberFormat().percentSpace + "%"; }

std::string minutesSeconds(int minutes, int seconds) { return fmt::format("{}:{:02}", minutes, seconds); }

std::string twoDigits(int value) {
    // The width in {:02} counts the sign, so -5 would come out as "-5" and not "-05".
    if (value < 0) return "-" + fmt::format("{:02}", -value);
    return fmt::format("{:02}", value);
}

std::string fixed0(double value) {
    const double r = std::round(value);
    // Also true for negative zero, so -0.3 shows as "0" and not "-0".
    if (r == 0) return "0";
    return fmt::format("{:.0f}", r);
}

}  // namespace tb::fmtx
