// Packets across frames, frames that never came, hostile headers, and the
// MSU-MR image packets they carry.

#include "lrpt/msumr_image.h"
#include "lrpt/packet_demux.h"

#include <gtest/gtest.h>

namespace {

// Builds a raw packet. The 0x08 bit in the first byte lies above the three APID bits that the
// demux masks with 0x07. The sequence count is 1, and the length field is dataBytes minus one, so
// packetBytes(65, 10, 0) carries 0 and 9 there.
std::vector<std::uint8_t> packetBytes(int apid, std::size_t dataBytes, std::uint8_t fill) {
    std::vector<std::uint8_t> p = {static_cast<std::uint8_t>(0x08 | (apid >> 8)),
                                   static_cast<std::uint8_t>(apid & 0xFF),
                                   0xC0,
                                   0x01,
                                   static_cast<std::uint8_t>((dataBytes - 1) >> 8),
                                   static_cast<std::uint8_t>((dataBytes - 1) & 0xFF)};
    p.resize(6 + dataBytes, fill);
    return p;
}

// Builds a good frame: 0x40 with the vcid gives version 1 and spacecraft 0. The counter goes into
// bytes 2-4 and the pointer into bytes 8-9. Data beyond 882 bytes is cut off, and any shorter data
// leaves the rest of the zone zero.
lrpt::Frame frame(std::uint32_t counter, int pointer, std::span<const std::uint8_t> data,
                  int vcid = lrpt::kImageVcid) {
    lrpt::Frame f;
    f.ok = true;
    f.bytes[0] = 0x40;
    f.bytes[1] = static_cast<std::uint8_t>(vcid);
    f.bytes[2] = static_cast<std::uint8_t>(counter >> 16);
    f.bytes[3] = static_cast<std::uint8_t>(counter >> 8);
    f.bytes[4] = static_cast<std::uint8_t>(counter);
    f.bytes[8] = static_cast<std::uint8_t>(pointer >> 8);
    f.bytes[9] = static_cast<std::uint8_t>(pointer);
    std::copy_n(data.begin(), std::min<std::size_t>(data.size(), lrpt::kMpduDataBytes),
                f.bytes.begin() + lrpt::kMpduDataOffset);
    return f;
}

// A stream of packets cut into frames, as the satellite sends them.
std::vector<lrpt::Frame> framesOf(const std::vector<std::vector<std::uint8_t>>& packets,
                                  std::uint32_t firstCounter = 100) {
    // Concatenates the packets and records each start, then cuts the stream every 882 bytes. Each
    // frame's pointer is the first start inside its slice, or kNoPacketStarts if there is none.
    std::vector<std::uint8_t> stream;
    std::vector<std::size_t> starts;
    for (const auto& p : packets) {
        starts.push_back(stream.size());
        stream.insert(stream.end(), p.begin(), p.end());
    }
    std::vector<lrpt::Frame> frames;
    for (std::size_t at = 0, n = 0; at < stream.size(); at += lrpt::kMpduDataBytes, ++n) {
        int pointer = lrpt::kNoPacketStarts;
        for (std::size_t s : starts)
            if (s >= at && s < at + lrpt::kMpduDataBytes) {
                pointer = static_cast<int>(s - at);
                break;
            }
        // The last frame may be short. Its zero tail after the last packet reads as APID 0, which
        // the demux counts in badApid and skips.
        const std::size_t end = std::min(stream.size(), at + lrpt::kMpduDataBytes);
        frames.push_back(frame(firstCounter + static_cast<std::uint32_t>(n), pointer,
                               std::span(stream).subspan(at, end - at)));
    }
    return frames;
}

std::vector<lrpt::Packet> run(lrpt::PacketDemux& demux, const std::vector<lrpt::Frame>& frames) {
    std::vector<lrpt::Packet> all;
    for (const auto& f : frames)
        for (auto& p : demux.push(f))
            all.push_back(std::move(p));
    return all;
}

// Packet 1 takes 6 + 874 bytes, so the next header has 2 bytes in frame 100 and 4 in frame 101.
// That 2006-byte packet ends at 2886, offset 240 of frame 103, which becomes that frame's pointer;
// frames 101 and 102 carry none.
TEST(LrptPackets, ReassemblesAcrossFramesWithHeadersCutAnywhere) {
    // 880 bytes put the second packet's header across the frame boundary.
    const std::vector<std::vector<std::uint8_t>> packets = {
        packetBytes(64, 874, 1), packetBytes(65, 2000, 2), packetBytes(70, 30, 3)};
    lrpt::PacketDemux demux;
    const auto out = run(demux, framesOf(packets));
    ASSERT_EQ(out.size(), 3u);
    for (std::size_t n = 0; n < out.size(); ++n) {
        // packets[n][1] is the APID's low byte, which equals the APID here because every APID is
        // below 256.
        EXPECT_EQ(out[n].apid, packets[n][1]);
        EXPECT_EQ(out[n].data.size(), packets[n].size() - 6);
        EXPECT_EQ(out[n].data.back(), packets[n].back());
    }
    EXPECT_EQ(demux.stats().packets, 3);
}

// The stream is 506 + 1506 + 406 + 306 bytes over four frames. Erasing frame 101 cuts the packet
// at bytes 506-2011. Frame 102 then shows the gap and drops that packet, and its pointer of 248
// (2012 - 1764) restarts parsing at APID 66. APID 67 spans into frame 103.
TEST(LrptPackets, AMissingFrameDropsOnlyThePacketSpanningIt) {
    const std::vector<std::vector<std::uint8_t>> packets = {
        packetBytes(64, 500, 1), packetBytes(65, 1500, 2), packetBytes(66, 400, 3),
        packetBytes(67, 300, 4)};
    auto frames = framesOf(packets);
    ASSERT_EQ(frames.size(), 4u);
    frames.erase(frames.begin() + 1); // the middle of the 1500-byte packet
    lrpt::PacketDemux demux;
    const auto out = run(demux, frames);
    std::vector<int> apids;
    for (const auto& p : out)
        apids.push_back(p.apid);
    EXPECT_EQ(apids, (std::vector<int>{64, 66, 67}));
    EXPECT_EQ(demux.stats().framesMissing, 1);
    EXPECT_EQ(demux.stats().packetsDropped, 1);
}

// Headers no MSU-MR stream can hold are counted and skipped; the next frame's
// pointer brings the good packets back.
TEST(LrptPackets, ImpossibleHeadersAreCountedAndSkipped) {
    // counter points to a PacketStats member, so each case names the one field it expects to reach
    // 1.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bad;
        int pointer;
        int lrpt::PacketStats::*counter;
    };
    std::vector<std::uint8_t> tooLong = packetBytes(64, 20, 0);
    // A length field of 0xFFFF means 65536 bytes, beyond kMaxPacketBytes.
    tooLong[4] = 0xFF;
    tooLong[5] = 0xFF;
    const std::vector<Case> cases = {
        {"APID outside 64-70", packetBytes(12, 100, 0), 0, &lrpt::PacketStats::badApid},
        {"image packet too short for its header", packetBytes(65, 10, 0), 0,
         &lrpt::PacketStats::badLength},
        {"length past any MSU-MR packet", tooLong, 0, &lrpt::PacketStats::badLength},
        {"pointer past the data zone", packetBytes(64, 100, 0), 900,
         &lrpt::PacketStats::badPointer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lrpt::PacketDemux demux;
        std::vector<std::uint8_t> first = c.bad;
        // A rejected header, or a rejected pointer, skips the rest of the frame, so the 0xAA
        // padding is never parsed.
        first.resize(lrpt::kMpduDataBytes, 0xAA);
        // The good packet, then an idle packet to the end of the frame.
        auto good = packetBytes(68, 200, 9);
        // The idle packet's data is 882 - 206 - 6 = 670 bytes, which fills frame 2 exactly, so
        // APID 68 is the only packet emitted and nothing is left open.
        const auto idle = packetBytes(lrpt::kIdleApid, lrpt::kMpduDataBytes - good.size() - 6, 0);
        good.insert(good.end(), idle.begin(), idle.end());
        // In the pointer-900 case, frame 1 is rejected before any packet opens, but its counter is
        // still recorded, so frame 2 shows no gap.
        const std::vector<lrpt::Frame> frames = {frame(1, c.pointer, first), frame(2, 0, good)};
        const auto out = run(demux, frames);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].apid, 68);
        EXPECT_EQ(demux.stats().*(c.counter), 1);
    }
}

TEST(LrptPackets, FailedFramesAndOtherChannelsCarryNoPackets) {
    // The two packets take 1006 + 106 bytes in frames 100 and 101, and APID 65 starts at offset
    // 124 of frame 101. Failing frame 100 loses APID 64 without opening it, so packetsDropped
    // stays 0.
    auto frames = framesOf({packetBytes(64, 1000, 1), packetBytes(65, 100, 2)});
    frames[0].ok = false;
    // The vcid-63 frame in front is counted in otherChannels and sets no counter, so frame 101
    // meets no counter check later.
    frames.insert(frames.begin(), frame(7, 0, packetBytes(64, 50, 1), 63));
    lrpt::PacketDemux demux;
    const auto out = run(demux, frames);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].apid, 65);
    EXPECT_EQ(demux.stats().otherChannels, 1);
}

// An MSU-MR image packet: time, MCU header, then Huffman bits.
std::vector<std::uint8_t> imagePacket(std::int64_t mskMs, int firstBlock, const std::string& bits) {
    // Layout used by these tests: milliseconds in bytes 2-5, the first MCU number in byte 8, byte
    // 9 altered for the tables case, byte 13 altered for the quality case, then the Huffman bits
    // packed most significant first.
    std::vector<std::uint8_t> d = {0,
                                   0,
                                   static_cast<std::uint8_t>(mskMs >> 24),
                                   static_cast<std::uint8_t>(mskMs >> 16),
                                   static_cast<std::uint8_t>(mskMs >> 8),
                                   static_cast<std::uint8_t>(mskMs),
                                   0,
                                   0,
                                   static_cast<std::uint8_t>(firstBlock),
                                   0,
                                   0,
                                   0xFF,
                                   0xF0,
                                   50};
    std::uint8_t byte = 0;
    int used = 0;
    for (char c : bits) {
        byte = static_cast<std::uint8_t>((byte << 1) | (c == '1'));
        if (++used == 8) {
            d.push_back(byte);
            byte = 0;
            used = 0;
        }
    }
    // Pads the last byte with 1 bits: three leftover bits 101 become 10111111.
    if (used > 0)
        d.push_back(static_cast<std::uint8_t>((byte << (8 - used)) | (0xFF >> used)));
    return d;
}

// Each block: DC category 1 with +1 ("010" "1"), then end of block ("1010").
// With quality 50 the DC step is 16, so every block is flat at 128 + 16/8.
std::string risingBlocks(int count) {
    std::string bits;
    for (int n = 0; n < count; ++n)
        bits += "01011010";
    return bits;
}

TEST(LrptImage, DcPredictionRunsWithinAPacketAndRestartsAtTheNext) {
    // Prediction accumulates the +1 differences, so block 0 sits at 130 and block 13 at 128 + 2 ×
    // 14 = 156. Each block takes 64 pixels, and pixel 27 stands for the whole flat block.
    const auto image = lrpt::decodeImagePacket(64, imagePacket(1000, 14, risingBlocks(14)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->blocksDecoded, 14);
    EXPECT_EQ(image->firstBlock, 14);
    for (int block = 0; block < 14; ++block)
        EXPECT_EQ(image->pixels[block * 64 + 27], 128 + 2 * (block + 1)) << block;
    const auto next = lrpt::decodeImagePacket(64, imagePacket(1000, 28, risingBlocks(14)));
    ASSERT_TRUE(next);
    EXPECT_EQ(next->pixels[27], 130);
}

TEST(LrptImage, DamagedPacketsGiveWhatTheyHoldOrNothing) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
        int blocks; // -1: refused
    };
    auto badTables = imagePacket(1000, 0, risingBlocks(14));
    badTables[9] = 1;
    auto badMcu = imagePacket(1000, 190, risingBlocks(14));
    auto zeroQuality = imagePacket(1000, 0, risingBlocks(14));
    zeroQuality[13] = 0;
    const std::vector<Case> cases = {
        {"cut after five blocks", imagePacket(1000, 0, risingBlocks(5)), 5},
        {"no Huffman data at all", imagePacket(1000, 0, ""), -1},
        {"code matching no symbol", imagePacket(1000, 0, "111111111111111111111111"), 0},
        {"tables other than the standard ones", badTables, -1},
        {"MCU number past the line", badMcu, -1},
        {"quality factor zero", zeroQuality, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto image = lrpt::decodeImagePacket(65, c.data);
        if (c.blocks < 0) {
            EXPECT_FALSE(image);
        } else {
            ASSERT_TRUE(image);
            EXPECT_EQ(image->blocksDecoded, c.blocks);
        }
    }
}

// A strip lost in the air leaves black, marked rows; the next strip lands in
// its own place, not shifted up.
TEST(LrptImage, LostStripLeavesAMarkedGap) {
    lrpt::PictureAssembler assembler;
    // Strips 0 and 2 arrive as 14 packets of 14 MCUs each, covering MCUs 0 to 195; strip 1 never
    // arrives.
    const std::int64_t start = 12 * 3'600'000 + 2 * 60'000; // 12:02 Moscow time
    for (int strip : {0, 2})
        for (int mcu = 0; mcu < 196; mcu += 14) {
            lrpt::Packet packet;
            packet.apid = 64;
            packet.data =
                imagePacket(start + strip * lrpt::kStripPeriodMs + 3, mcu, risingBlocks(14));
            assembler.push(packet);
        }
    const auto pictures = assembler.pictures();
    ASSERT_EQ(pictures.size(), 1u);
    const auto& p = pictures[0];
    // Three strip periods give 24 rows, 8 per strip. Rows 8-15 are the missing strip, so 16 rows
    // hold data.
    EXPECT_EQ(p.rows, 24);
    EXPECT_EQ(p.completeRows(), 16);
    EXPECT_EQ(p.rowsWithData(), 16);
    EXPECT_EQ(p.present[8 * 196], 0);
    EXPECT_EQ(p.present[16 * 196], 1);
    EXPECT_EQ(p.pixels[8 * lrpt::kPictureWidth], 0);
    EXPECT_EQ(p.pixels[16 * lrpt::kPictureWidth], 130);
    // Row times are the packet time, start plus 3 ms, moved back three hours from Moscow time to
    // UTC; rows in the gap hold -1.
    EXPECT_EQ(p.lineUtcMs[0], start + 3 - 3 * 3'600'000);
    EXPECT_EQ(p.lineUtcMs[8], -1);
}

} // namespace
