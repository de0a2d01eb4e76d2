/*
 * Runs a whole recording through frame decoding, packet demultiplexing and picture assembly, and
 * collects each stage's counts in one LrptResult. Soft or hard-bit input goes through decodeSoft.
 * When no frame survives, the input is decoded again, first with differential coding and then with
 * interleaving, and the first retry that gives a good frame replaces the result. Stored CADUs go
 * straight to decodeCadus. In every case the frames feed one PacketDemux, whose packets feed one
 * PictureAssembler.
 */
#include "lrpt/lrpt_decoder.h"

#include "lrpt/deinterleaver.h"

namespace lrpt {

namespace {

// Decodes one stream with one set of options using a fresh decoder, and writes the frame counts
// and stop position into result. result.inputBytes must already be set, because the interleaved
// case reports it as the stop position.
std::vector<Frame> decodeSoft(std::span<const std::int8_t> soft, SoftOptions options,
                              LrptResult& result) {
    // Declared outside the branch so the buffer outlives the span that soft is pointed at.
    std::vector<std::int8_t> deinterleaved;
    if (options.interleaved) {
        DeinterleaveStats stats;
        deinterleaved = deinterleave(soft, stats);
        soft = deinterleaved;
    }
    SoftFrameDecoder decoder(options);
    std::vector<Frame> frames = decoder.decode(soft);
    result.frames = decoder.stats();
    // Deinterleaving spreads every part of the input over the stream: the
    // whole input was used.
    result.stoppedAt = options.interleaved ? result.inputBytes : decoder.stoppedAt();
    return frames;
}

} // namespace

LrptResult decodeLrpt(std::span<const std::uint8_t> input, InputKind kind, SoftOptions options) {
    LrptResult result;
    result.inputBytes = input.size();
    std::vector<Frame> frames;
    if (kind != InputKind::Cadus) {
        std::vector<std::int8_t> unpacked;
        std::span<const std::int8_t> soft(reinterpret_cast<const std::int8_t*>(input.data()),
                                          input.size());
        if (kind == InputKind::HardBits) {
            // Sure decisions of equal weight; the Viterbi decoder still corrects them.
            unpacked.resize(input.size() * 8);
            for (std::size_t n = 0; n < unpacked.size(); ++n)
                unpacked[n] = ((input[n / 8] >> (7 - n % 8)) & 1) ? -100 : 100;
            soft = unpacked;
        }
        frames = decodeSoft(soft, options, result);
        // The mode not asked for but in use: no frame survives without it.
        const auto good = [](const FrameStats& s) { return s.found - s.lost; };
        if (!options.differential && good(result.frames) == 0) {
            LrptResult second;
            second.inputBytes = result.inputBytes;
            std::vector<Frame> more = decodeSoft(soft, {true, options.interleaved}, second);
            if (good(second.frames) > 0) {
                frames = std::move(more);
                result.frames = second.frames;
                result.stoppedAt = second.stoppedAt;
                result.differentialDetected = true;
            }
        }
        if (!options.interleaved && good(result.frames) == 0) {
            // Tries plain and then differential coding with interleaving on. When differential was
            // asked for, both passes use it, so differentialDetected is only set when it was not
            // asked for.
            for (bool differential : {false, true}) {
                LrptResult second;
                second.inputBytes = result.inputBytes;
                std::vector<Frame> more =
                    decodeSoft(soft, {options.differential || differential, true}, second);
                if (good(second.frames) > 0) {
                    frames = std::move(more);
                    result.frames = second.frames;
                    result.stoppedAt = second.stoppedAt;
                    result.differentialDetected = differential && !options.differential;
                    result.interleaveDetected = true;
                    break;
                }
            }
        }
        // Positions were counted in unpacked bits, eight per input byte.
        if (kind == InputKind::HardBits)
            result.stoppedAt /= 8;
    } else {
        frames = decodeCadus(input, result.frames);
        // Stops after the last frame, or at the end when less than a whole CADU follows it. With
        // 3000 bytes and the last frame at 1000, the stop is 2024; 976 bytes are left, so the stop
        // becomes 3000.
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
