#pragma once
// The text of prefs.json, kept apart from the file handling so both stay short.
//
//   {
//     "format": 1,
//     "values": {
//       "CASH_TOTAL": { "int": 100 },
//       "MasterVolume": { "float": 0.8 },
//       "Hand": { "string": "Yes" }
//     }
//   }
//
// A float is written as the shortest decimal that reads back to the same bits. Infinities are
// "inf" / "-inf" and a NaN is "nan" with its exact bits beside it ("bits": "7fc00000"), since
// JSON numbers cannot hold them.
#include "platform/prefs/PrefStore.hpp"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tb::prefs {

using Values = std::map<std::string, PrefStore::Value>;

std::string encode(const Values& values);

struct Decoded {
    bool readable = false;  // false: the file as a whole is unusable (see reason)
    std::string reason;
    Values values;                        // every entry that could be read
    std::vector<std::string> badEntries;  // "KEY: why", for entries that were skipped
};

Decoded decode(std::string_view text);

bool isValidUtf8(std::string_view text);

}  // namespace tb::prefs
