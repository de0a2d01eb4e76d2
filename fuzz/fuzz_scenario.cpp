// Hostile simulator scenario files.

#include "tools/rxsim/scenario.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    synth::ScenarioError error;
    // Any parse error lands in error and is ignored; rejecting the input counts as a pass.
    synth::parseScenario(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    return 0;
}
