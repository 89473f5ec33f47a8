// A scenario script: read and checked line by line (nothing is run).
#include "app/Registration.hpp"
#include "app/scenario/ScenarioRunner.hpp"
#include "platform/core/Engine.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

// The game's component types, registered once as the game registers them.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tb::registerAll();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tb::Engine engine;
    tb::ScenarioRunner runner(engine);
    runner.loadText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.tbs");
    return 0;
}
