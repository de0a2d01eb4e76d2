/*
 * Splits the image virtual channel's frames into CCSDS source packets. push checks each frame's
 * status, channel and 24-bit counter, then uses the first-header pointer: bytes before it finish a
 * packet carried over from earlier frames, and parse reads new packets from it to the end of the
 * data zone. append fills m_partial first up to the 6-byte header, which checkHeader validates and
 * turns into m_total, then up to that total. m_building marks a packet still open, which
 * dropPartial discards and counts.
 */
#include "lrpt/packet_demux.h"

#include <algorithm>

namespace lrpt {

namespace {

constexpr int kFirstImageApid = 64;
constexpr int kTelemetryApid = 70;
// Image packets hold the 8-byte time and the 6-byte MCU header before any
// compressed data; telemetry at least the time.
constexpr int kTimeBytes = 8;
constexpr int kImageHeaderBytes = 14;

} // namespace

VcduHeader readVcduHeader(std::span<const std::uint8_t, kFrameBytes> frame) {
    VcduHeader h;
    // Example: bytes 0x40 0x05 give id 0x4005, so version 1, spacecraft id 0 and vcid 5.
    const unsigned id = (unsigned{frame[0]} << 8) | frame[1];
    h.version = static_cast<int>(id >> 14);
    h.spacecraftId = static_cast<int>((id >> 6) & 0xFF);
    h.vcid = static_cast<int>(id & 0x3F);
    h.counter = (std::uint32_t{frame[2]} << 16) | (std::uint32_t{frame[3]} << 8) | frame[4];
    h.firstHeaderPointer = ((frame[8] & 0x07) << 8) | frame[9];
    return h;
}

void PacketDemux::dropPartial() {
    if (m_building)
        ++m_stats.packetsDropped;
    m_building = false;
    m_partial.clear();
    m_total = 0;
}

bool PacketDemux::checkHeader() {
    const int apid = ((m_partial[0] & 0x07) << 8) | m_partial[1];
    // The field holds the data length minus one: a field of 9 means 10 bytes, which is below the
    // 15-byte minimum for an image APID and is counted in badLength.
    const int length = ((m_partial[4] << 8) | m_partial[5]) + 1;
    if (apid != kIdleApid && (apid < kFirstImageApid || apid > kTelemetryApid)) {
        ++m_stats.badApid;
        return false;
    }
    const int shortest = apid == kIdleApid        ? 1
                         : apid == kTelemetryApid ? kTimeBytes
                                                  : kImageHeaderBytes + 1;
    if (length < shortest || length > kMaxPacketBytes) {
        ++m_stats.badLength;
        return false;
    }
    m_total = static_cast<std::size_t>(kPacketHeaderBytes + length);
    return true;
}

std::size_t PacketDemux::append(std::span<const std::uint8_t> data, std::size_t from,
                                std::vector<Packet>& out) {
    std::size_t pos = from;
    // In the header phase, a header cut off by the end of the frame leaves up to five bytes in
    // m_partial and returns data.size(); the next frame resumes it.
    if (m_total == 0) {
        const std::size_t take =
            std::min<std::size_t>(kPacketHeaderBytes - m_partial.size(), data.size() - pos);
        m_partial.insert(m_partial.end(), data.begin() + pos, data.begin() + pos + take);
        pos += take;
        if (m_partial.size() < kPacketHeaderBytes)
            return pos;
        if (!checkHeader()) {
            // Nothing after a damaged header can be trusted until the next
            // frame's pointer shows where a packet starts.
            m_building = false;
            m_partial.clear();
            // Returning the end stops parse's loop, and because m_building is now false, the
            // rejected packet is not also counted in packetsDropped.
            return data.size();
        }
    }
    const std::size_t take = std::min(m_total - m_partial.size(), data.size() - pos);
    m_partial.insert(m_partial.end(), data.begin() + pos, data.begin() + pos + take);
    pos += take;
    if (m_partial.size() == m_total) {
        const int apid = ((m_partial[0] & 0x07) << 8) | m_partial[1];
        if (apid != kIdleApid) {
            Packet packet;
            packet.apid = apid;
            packet.sequenceCount = ((m_partial[2] & 0x3F) << 8) | m_partial[3];
            packet.data.assign(m_partial.begin() + kPacketHeaderBytes, m_partial.end());
            out.push_back(std::move(packet));
            ++m_stats.packets;
        }
        m_building = false;
        m_partial.clear();
        m_total = 0;
    }
    return pos;
}

void PacketDemux::parse(std::span<const std::uint8_t> data, std::size_t from,
                        std::vector<Packet>& out) {
    std::size_t pos = from;
    // Each pass starts a new packet at pos. A packet still open when the data runs out is kept for
    // the next frame. A packet that ends exactly at the end, or a header that checkHeader rejects,
    // leaves m_building false, and the loop ends.
    while (pos < data.size()) {
        m_building = true;
        m_partial.clear();
        m_total = 0;
        pos = append(data, pos, out);
        if (m_building && pos >= data.size())
            break;
    }
}

std::vector<Packet> PacketDemux::push(const Frame& frame) {
    std::vector<Packet> out;
    // A failed frame leaves m_lastCounter unchanged, so the next good frame also shows a gap, but
    // dropPartial then finds nothing open and adds no second drop.
    if (!frame.ok) {
        dropPartial();
        return out;
    }
    const VcduHeader header = readVcduHeader(frame.bytes);
    if (header.vcid != kImageVcid) {
        ++m_stats.otherChannels;
        return out;
    }
    if (m_lastCounter) {
        // The counter wraps at 24 bits, so after 0xFFFFFF the expected value is 0. With a last
        // counter of 100, a frame counted 102 adds one to framesMissing.
        const std::uint32_t expected = (*m_lastCounter + 1) & 0xFFFFFF;
        if (header.counter != expected) {
            m_stats.framesMissing += static_cast<int>((header.counter - expected) & 0xFFFFFF);
            dropPartial();
        }
    }
    m_lastCounter = header.counter;

    const std::span<const std::uint8_t> data(frame.bytes.data() + kMpduDataOffset, kMpduDataBytes);
    const int pointer = header.firstHeaderPointer;
    if (pointer != kNoPacketStarts && pointer >= kMpduDataBytes) {
        ++m_stats.badPointer;
        dropPartial();
        return out;
    }
    if (m_building) {
        // If the carried packet ends before the pointer, the bytes in between are ignored:
        // append's return value is discarded here, and parse restarts at the pointer.
        const std::size_t end = pointer == kNoPacketStarts ? data.size() : std::size_t(pointer);
        append(data.first(end), 0, out);
        // A packet that should have ended where the next one starts, and did
        // not, was cut or mis-measured.
        if (m_building && pointer != kNoPacketStarts)
            dropPartial();
    }
    // With no pointer and nothing carried over, the frame's data is skipped; packets resume only
    // where a later frame's pointer marks a start.
    if (!m_building && pointer != kNoPacketStarts)
        parse(data, static_cast<std::size_t>(pointer), out);
    return out;
}

} // namespace lrpt
