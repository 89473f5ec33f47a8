#pragma once
// The main() of a benchmark program: the game's component types are registered first, as the
// game itself does.
#include "app/Registration.hpp"

#include <benchmark/benchmark.h>

#define TB_BENCHMARK_MAIN()                                                 \
    int main(int argc, char** argv) {                                       \
        tb::registerAll();                                                  \
        ::benchmark::Initialize(&argc, argv);                               \
        if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
        ::benchmark::RunSpecifiedBenchmarks();                              \
        ::benchmark::Shutdown();                                            \
        return 0;                                                           \
    }
