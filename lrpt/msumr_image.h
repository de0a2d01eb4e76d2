#pragma once
// MSU-MR image packets and the channel pictures they make. Each packet of
// APIDs 64-69 holds 14 blocks of 8x8 pixels, one eighth of a 1568-pixel-wide
// strip, compressed the JPEG way with fixed tables: Huffman-coded DC
// differences (reset at every packet) and AC runs, quantised with the
// standard luminance table scaled by the packet's quality factor.
//
// Packets are placed by their own time and MCU number, so a lost packet
// leaves its blocks marked missing and never shifts what follows.
// Owned by one thread at a time.

#include "lrpt/packet_demux.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace lrpt {

constexpr int kBlocksPerPacket = 14;
constexpr int kPictureWidth = 1568;
constexpr int kStripRows = 8;
constexpr int kFirstImageApid = 64;
constexpr int kLastImageApid = 69;
// One strip is scanned every 1.232 s (from the packet times of real passes).
constexpr std::int64_t kStripPeriodMs = 1232;
constexpr std::int64_t kDayMs = 86'400'000;

struct ImagePacket {
    int apid = 0;
    std::int64_t timeMs = 0; // Moscow time of day, milliseconds (as sent)
    int firstBlock = 0;      // 0, 14, ..., 182
    int blocksDecoded = 0;   // 14 unless the data ran out or was damaged
    std::array<std::uint8_t, kBlocksPerPacket * 64> pixels{}; // block by block, row-major
};

// Decodes one packet's data (after the primary header); nullopt when its
// header is not that of an MSU-MR image packet.
std::optional<ImagePacket> decodeImagePacket(int apid, std::span<const std::uint8_t> data);

struct ChannelPicture {
    int apid = 0;
    int rows = 0;
    std::vector<std::uint8_t> pixels;    // rows x kPictureWidth grey
    std::vector<std::uint8_t> present;   // rows x 196 blocks: 1 where decoded
    std::vector<std::int64_t> lineUtcMs; // per row, UTC ms of day, -1 when unknown
    int completeRows() const;
    // Rows with at least one decoded block.
    int rowsWithData() const;
};

class PictureAssembler {
public:
    // Takes every packet; image packets are decoded and kept.
    void push(const Packet& packet);
    // The channels seen, in APID order, all with the same rows from the first
    // strip of any channel to the last.
    std::vector<ChannelPicture> pictures() const;
    int badImagePackets() const { return m_bad; }

private:
    std::vector<ImagePacket> m_packets;
    int m_bad = 0;
};

} // namespace lrpt
