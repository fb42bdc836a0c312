// Runs the core's timed scenarios in one go and prints their figures.
//
//     devhub_core_bench [--table] [--rounds N]      default: 8 rounds
// --table adds one "key=value" line per figure for scripts; each round
// unplugs and plugs the camera once (two events, some 4 s with the settle
// time).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "devhub/core/bench/bench_figures.h"

int main(int argc, char** argv) {
    bool bTable = false;
    int nRounds = 8;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--table") == 0) {
            bTable = true;
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
            nRounds = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: devhub_core_bench [--table] [--rounds N]\n");
            return 2;
        }
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bool bOk = true;
    for (const int nDevices : {10, 100, 1000}) bOk = devhub_bench::MeasureMapUpdateCost(nDevices, 200, bTable) && bOk;
    for (const int nDevices : {10, 1000}) bOk = devhub_bench::MeasurePlugLatency(nDevices, nRounds, bTable) && bOk;
    if (!bOk) std::printf("a scenario failed\n");
    return bOk ? 0 : 1;
}
