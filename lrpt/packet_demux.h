#pragma once
// VCDUs to CCSDS source packets. A frame's data zone (882 bytes after the
// VCDU header, insert zone and M_PDU header) carries packets cut anywhere;
// the first-header pointer says where the first packet starting in this frame
// begins. The virtual channel's 24-bit counter shows frames that never
// arrived: the packet that spanned them is dropped, never stitched together
// from the bytes either side.
//
// Owned by one thread at a time; it keeps the packet being reassembled.

#include "lrpt/frame_decoder.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lrpt {

constexpr int kVcduHeaderBytes = 6;
constexpr int kMpduDataOffset = 10; // VCDU header, insert zone, M_PDU header
constexpr int kMpduDataBytes = 882;
constexpr int kImageVcid = 5;
constexpr int kPacketHeaderBytes = 6;
constexpr int kIdleApid = 0x7FF;
constexpr int kNoPacketStarts = 0x7FF;
// A packet longer than this is taken as a damaged header. MSU-MR packets are
// 14 compressed blocks, far shorter.
constexpr int kMaxPacketBytes = 16384;

struct Packet {
    int apid = 0;
    int sequenceCount = 0;
    std::vector<std::uint8_t> data; // after the 6-byte primary header
};

struct PacketStats {
    int packets = 0;        // whole packets handed on
    int framesMissing = 0;  // counter gaps
    int packetsDropped = 0; // cut by a missing or failed frame
    int badLength = 0;      // impossible lengths, skipped
    int badApid = 0;        // APIDs no MSU-MR packet has, skipped
    int badPointer = 0;     // first-header pointers past the data zone
    int otherChannels = 0;  // frames of other virtual channels
};

struct VcduHeader {
    int version = 0;
    int spacecraftId = 0;
    int vcid = 0;
    std::uint32_t counter = 0;
    int firstHeaderPointer = 0;
};

// Fields of the VCDU primary header and M_PDU header (big-endian):
//   byte 0-1  version (2 bits), spacecraft id (8), virtual channel id (6)
//   byte 2-4  virtual channel frame counter
//   byte 5    replay flag, spare
//   byte 6-7  insert zone
//   byte 8-9  5 spare bits, first-header pointer (11 bits)
VcduHeader readVcduHeader(std::span<const std::uint8_t, kFrameBytes> frame);

class PacketDemux {
public:
    // The packets that this frame completes. A frame that failed Reed-Solomon
    // is passed too, so the packet it cut is dropped at once.
    std::vector<Packet> push(const Frame& frame);
    const PacketStats& stats() const { return m_stats; }

private:
    void dropPartial();
    // Reads packets from data[from..], appending finished ones to out.
    void parse(std::span<const std::uint8_t> data, std::size_t from, std::vector<Packet>& out);
    // Appends bytes to the packet being built; true when it is complete.
    std::size_t append(std::span<const std::uint8_t> data, std::size_t from,
                       std::vector<Packet>& out);
    bool checkHeader();

    PacketStats m_stats;
    std::optional<std::uint32_t> m_lastCounter;
    std::vector<std::uint8_t> m_partial; // header and data so far
    bool m_building = false;
    std::size_t m_total = 0; // header + data, once the header is whole
};

} // namespace lrpt
