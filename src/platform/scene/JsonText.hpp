#pragma once
// Reading JSON text that comes from outside the program: content files and saves. Every error
// the JSON library can raise (bad syntax, a number beyond a double, bad UTF-8) comes back as a
// place and a reason instead of an exception, and documents nested deeper than a limit far above
// any real scene are refused before anything walks them recursively.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace tb {

// Real scenes nest less than 20 levels; this leaves room for any hand-made scene while keeping
// every recursive walk of a document (copies, dumps, the scene builder) far from the stack's end.
inline constexpr int kMaxJsonDepth = 256;

struct JsonTextError {
    std::size_t byte = 0;  // 0-based offset of the byte where reading stopped
    std::size_t line = 1, column = 1;
    std::string reason;
    // "line 3, column 14: number 1e400 is out of range"
    std::string where() const;
};

// Parses `text` into `out`. False with `error` filled when the text is not JSON the game can use.
bool parseJsonText(std::string_view text, nlohmann::json& out, JsonTextError& error, int maxDepth = kMaxJsonDepth);

// A JSON number as a 32-bit integer or a finite float, range-checked in the number's own type
// before any conversion. Empty when fine, else the reason ("1e+30 is out of range").
std::string jsonInt32(const nlohmann::json& j, int& out);
std::string jsonFloat(const nlohmann::json& j, float& out);

}  // namespace tb
