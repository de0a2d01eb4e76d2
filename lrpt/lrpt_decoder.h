#pragma once
// A whole LRPT recording, soft symbols or stored CADUs, to channel pictures:
// frames, packets and pictures in one call, with the counts of each stage.
// Used by halvex-tool and the tests; runs on the caller's thread.

#include "lrpt/frame_decoder.h"
#include "lrpt/msumr_image.h"
#include "lrpt/packet_demux.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lrpt {

// Hard bits: coded bits packed eight a byte, first bit in the MSB, as some
// demodulators store them.
enum class InputKind { SoftSymbols, HardBits, Cadus };

struct LrptResult {
    FrameStats frames;
    PacketStats packets;
    int badImagePackets = 0;
    std::vector<ChannelPicture> pictures;
    // Where decoding ended in the input (bytes); the input's length when it
    // ran to the end.
    std::size_t stoppedAt = 0;
    std::size_t inputBytes = 0;
    // Differential coding was not asked for but found in use.
    bool differentialDetected = false;
    // The 80k interleaved mode was not asked for but found in use.
    bool interleaveDetected = false;
};

LrptResult decodeLrpt(std::span<const std::uint8_t> input, InputKind kind, SoftOptions options);

} // namespace lrpt
