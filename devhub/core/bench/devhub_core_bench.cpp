// Runs the core's timed scenarios in one go and prints their figures.
#include <cstdio>

#include "devhub/core/bench/bench_figures.h"

int main() {
    const bool bMap = devhub_bench::MeasureMapUpdateCost(1000, 200);
    const bool bPlug = devhub_bench::MeasurePlugLatency(3);
    if (!bMap || !bPlug) std::printf("a scenario failed\n");
    return bMap && bPlug ? 0 : 1;
}
