// Hostile WAV recordings, read and demodulated as rxsim and the polar decoding
// command do.

#include "tools/rxsim/wav_demod.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto audio = synth::parseWav({data, size}, &error);
    if (audio)
        synth::demodulateApt(*audio);
    return 0;
}
