#pragma once
// An authored object from which copies are made at run time ("template:Name" in content).
#include <nlohmann/json.hpp>

#include <string>

namespace tb {

struct ObjectTemplate {
    std::string name;
    std::string file;
    nlohmann::json data;  // the object, in the scene object format
};

}  // namespace tb
