/*
 * Turns numbers into display text, with groupedInt as the one function that depends on a
 * separator, taken from the override if one is set, else from the locale, which is looked up once
 * and kept for the process.
 */
#include "platform/core/Formats.hpp"

#include <fmt/format.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <optional>

namespace tb::fmtx {

namespace {
std::optional<std::string> g_override;

std::string localeSeparator() {
    // The user's locale decides, as a phone's number format would; the C locale has no grouping,
    // so the common "," stands in for it.
    try {
        // Throws when the environment names a locale the system lacks; the catch then leads to the
        // ",".
        std::locale loc("");
        const auto& np = std::use_facet<std::numpunct<char>>(loc);
        if (!np.grouping().empty() && np.grouping()[0] > 0) return std::string(1, np.thousands_sep());
    } catch (...) {}
    return ",";
}
}  // namespace

std::string groupSeparator() {
    if (g_override) return *g_override;
    static const std::string sep = localeSeparator();
    return sep;
}

void setGroupSeparatorForTests(const std::string& sep) { g_override = sep; }

std::string groupedInt(long long value) {
    if (value == 0) return "";
    const bool neg = value < 0;
    // Negating in unsigned arithmetic is defined even for the lowest long long, whose positive
    // counterpart does not fit the signed type.
    unsigned long long v = neg ? 0ULL - (unsigned long long)value : (unsigned long long)value;
    std::string digits = std::to_string(v);
    std::string out;
    const std::string sep = groupSeparator();
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        out += digits[size_t(i)];
        // Digits still to come: in 1234567 a separator follows the 1 (6 left) and the 4 (3 left),
        // giving 1,234,567.
        const int left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out += sep;
    }
    return neg ? "-" + out : out;
}

std::string minutesSeconds(int minutes, int seconds) { return fmt::format("{}:{:02}", minutes, seconds); }

std::string twoDigits(int value) {
    // The sign stays outside the padding: -5 gives "-05", where {:02} alone would count the sign
    // and give "-5".
    if (value < 0) return "-" + fmt::format("{:02}", -value);
    return fmt::format("{:02}", value);
}

std::string fixed0(double value) {
    const double r = std::round(value);
    // Also catches negative zero: -0.3 rounds to -0, which would print as "-0".
    if (r == 0) return "0";
    return fmt::format("{:.0f}", r);
}

}  // namespace tb::fmtx
