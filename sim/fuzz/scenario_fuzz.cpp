// Hands the scenario reader arbitrary text: it builds a scenario or refuses
// with an error that names the place, and never reads past the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sim/machine/scenario_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    sim::Scenario scenario;
    std::string error;
    if (!sim::ParseScenario(text, "fuzz.scenario", &scenario, &error)) {
        if (error.rfind("fuzz.scenario:", 0) != 0) std::abort();
    }
    return 0;
}
