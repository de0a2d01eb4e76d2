#include "lrpt/lrpt_decoder.h"

namespace lrpt {

LrptResult decodeLrpt(std::span<const std::uint8_t> input, InputKind kind, SoftOptions options) {
    LrptResult result;
    result.inputBytes = input.size();
    std::vector<Frame> frames;
    if (kind == InputKind::HardBits) {
        // Sure decisions of equal weight; the Viterbi decoder still corrects them.
        std::vector<std::int8_t> soft(input.size() * 8);
        for (std::size_t n = 0; n < soft.size(); ++n)
            soft[n] = ((input[n / 8] >> (7 - n % 8)) & 1) ? -100 : 100;
        SoftFrameDecoder decoder(options);
        frames = decoder.decode(soft);
        result.frames = decoder.stats();
        result.stoppedAt = decoder.stoppedAt() / 8;
    } else if (kind == InputKind::SoftSymbols) {
        SoftFrameDecoder decoder(options);
        const std::span<const std::int8_t> soft(reinterpret_cast<const std::int8_t*>(input.data()),
                                                input.size());
        frames = decoder.decode(soft);
        result.frames = decoder.stats();
        result.stoppedAt = decoder.stoppedAt();
    } else {
        frames = decodeCadus(input, result.frames);
        result.stoppedAt = frames.empty() ? 0 : frames.back().inputOffset + kCaduBytes;
        if (input.size() - result.stoppedAt < kCaduBytes)
            result.stoppedAt = input.size();
    }
    PacketDemux demux;
    PictureAssembler assembler;
    for (const Frame& frame : frames)
        for (const Packet& packet : demux.push(frame))
            assembler.push(packet);
    result.packets = demux.stats();
    result.badImagePackets = assembler.badImagePackets();
    result.pictures = assembler.pictures();
    return result;
}

} // namespace lrpt
