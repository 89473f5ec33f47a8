// A scenario script: read and checked line by line (nothing is run).
#include "app/ScenarioRunner.hpp"
#include "platform/core/Engine.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tb::Engine engine;
    tb::ScenarioRunner runner(engine);
    runner.loadText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.tbs");
    return 0;
}
