/*
 * Turns MSU-MR image packets into one greyscale picture per channel. decodeImagePacket checks the
 * packet header, scales the quantisation table by the quality factor, and decodes up to 14 blocks
 * through BitReader, the two fixed Huffman tables, the zig-zag order and an inverse DCT.
 * PictureAssembler keeps each packet that decodes and counts the rest. pictures() places each
 * packet in a strip by its time relative to the earliest packet and in columns by its MCU number,
 * marks those blocks present and stamps each row with a UTC time of day.
 */
#include "lrpt/msumr_image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lrpt {

namespace {

// 196 blocks across; each row's slice of present has this length.
constexpr int kBlocksPerRow = kPictureWidth / 8;
// Packet times are Moscow time, three hours ahead of UTC.
constexpr std::int64_t kMoscowOffsetMs = 3 * 3'600'000;
// Image packet data: time (8), MCU number, quantisation table, DC/AC table,
// the marker 0xFFF0, quality factor; then the Huffman data.
constexpr int kHuffmanStart = 14;
// Beyond this many strips from the first, a packet time is taken as damaged
// (a whole pass, horizon to horizon, is under 800 strips).
constexpr std::int64_t kMaxStrips = 1500;

// The standard JPEG luminance tables: code counts for lengths 1-16, then the
// symbols in code order.
constexpr std::array<std::uint8_t, 16> kDcCounts = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr std::array<std::uint8_t, 12> kDcSymbols = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr std::array<std::uint8_t, 16> kAcCounts = {0, 2, 1, 3, 3, 2, 4, 3,
                                                    5, 5, 4, 4, 0, 0, 1, 125};
constexpr std::array<std::uint8_t, 162> kAcSymbols = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
    0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52,
    0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25,
    0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45,
    0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
    0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
    0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6,
    0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3,
    0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8,
    0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

// The standard luminance quantisation table, row by row.
constexpr std::array<int, 64> kLuminanceTable = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

// Zig-zag position k to row-major index: walk the anti-diagonals, turning at
// the edges.
const std::array<int, 64>& zigZag() {
    // Built once, on first use. Sum 1 is odd, so row runs 0 then 1, giving indices 1 and 8. Sum 2
    // is even, so row runs 2, 1, 0, giving 16, 9, 2. Cells outside the 8x8 block on diagonals 8 to
    // 14 are skipped, so k ends at 64.
    static const std::array<int, 64> order = [] {
        std::array<int, 64> o{};
        int k = 0;
        for (int sum = 0; sum < 15; ++sum) {
            for (int step = 0; step <= sum; ++step) {
                // Even diagonals run upwards (row falling), odd ones downwards.
                const int row = (sum % 2 == 0) ? sum - step : step;
                const int col = sum - row;
                if (row < 8 && col < 8)
                    o[k++] = row * 8 + col;
            }
        }
        return o;
    }();
    return order;
}

// Reads bits MSB first. At the end every read returns -1; a bits() call that runs out has still
// consumed the bits it read.
class BitReader {
public:
    explicit BitReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    int bit() {
        if (m_pos >= m_bytes.size() * 8)
            return -1;
        const int b = (m_bytes[m_pos / 8] >> (7 - m_pos % 8)) & 1;
        ++m_pos;
        return b;
    }
    // count bits as an unsigned number, or -1 past the end.
    int bits(int count) {
        int value = 0;
        for (int n = 0; n < count; ++n) {
            const int b = bit();
            if (b < 0)
                return -1;
            value = (value << 1) | b;
        }
        return value;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

class HuffmanTable {
public:
    // Canonical codes: m_first holds the first code of each length and m_firstIndex the position
    // of its first symbol. For the DC table the one 2-bit code is 00; the 3-bit codes then start
    // at (0+1)<<1 = 2, so the five of them are 010 to 110.
    HuffmanTable(std::span<const std::uint8_t, 16> counts, std::span<const std::uint8_t> symbols)
        : m_symbols(symbols.begin(), symbols.end()) {
        int code = 0;
        int index = 0;
        for (int length = 0; length < 16; ++length) {
            m_first[length] = code;
            m_firstIndex[length] = index;
            m_count[length] = counts[length];
            code = (code + counts[length]) << 1;
            index += counts[length];
        }
    }
    // The next symbol, or -1 when the bits end or match no code.
    int decode(BitReader& reader) const {
        // After each bit, checks whether the code so far lies in that length's range. In the DC
        // table, bits 011 give offset 1 at 3 bits, which is index 1+1 = 2 and symbol 2.
        int code = 0;
        for (int length = 0; length < 16; ++length) {
            const int b = reader.bit();
            if (b < 0)
                return -1;
            code = (code << 1) | b;
            const int offset = code - m_first[length];
            if (offset >= 0 && offset < m_count[length])
                return m_symbols[static_cast<std::size_t>(m_firstIndex[length] + offset)];
        }
        return -1;
    }

private:
    std::vector<std::uint8_t> m_symbols;
    std::array<int, 16> m_first{};
    std::array<int, 16> m_firstIndex{};
    std::array<int, 16> m_count{};
};

const HuffmanTable& dcTable() {
    static const HuffmanTable table(kDcCounts, kDcSymbols);
    return table;
}

const HuffmanTable& acTable() {
    static const HuffmanTable table(kAcCounts, kAcSymbols);
    return table;
}

// A category's extra bits as a signed value: the lower half of the range is
// negative.
int extend(int value, int category) {
    // For category 3, raw values 0-3 become -7 to -4 and raw values 4-7 stay 4 to 7.
    return value < (1 << (category - 1)) ? value - (1 << category) + 1 : value;
}

std::array<int, 64> quantisation(int qualityFactor) {
    // Quality 50 gives f = 100 and leaves the table as it is (16 gives (32+1)/2 = 16). Quality 80
    // gives f = 40, so 16 becomes (12+1)/2 = 6. An entry never drops below 1.
    const int f = qualityFactor < 50 ? 5000 / qualityFactor : 200 - 2 * qualityFactor;
    std::array<int, 64> q{};
    for (int n = 0; n < 64; ++n)
        q[n] = std::max(1, (kLuminanceTable[n] * f / 50 + 1) / 2);
    return q;
}

// Separable transform: first along u within each coefficient row, then along v down each column,
// halving in each pass, then shifted by 128 and clamped. A block holding only a DC of 64 gives
// 64·0.707/2 ≈ 22.6 after the first pass and 16/2 = 8 after the second, so every pixel is 136.
void inverseDct(const std::array<int, 64>& coefficients, std::uint8_t* out) {
    static const std::array<double, 64> basis = [] {
        std::array<double, 64> c{};
        for (int x = 0; x < 8; ++x)
            for (int u = 0; u < 8; ++u)
                c[x * 8 + u] = (u == 0 ? std::numbers::sqrt2 / 2 : 1.0) *
                               std::cos((2 * x + 1) * u * std::numbers::pi / 16);
        return c;
    }();
    std::array<double, 64> rows{};
    for (int v = 0; v < 8; ++v)
        for (int x = 0; x < 8; ++x) {
            double sum = 0;
            for (int u = 0; u < 8; ++u)
                sum += basis[x * 8 + u] * coefficients[v * 8 + u];
            rows[v * 8 + x] = sum / 2;
        }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            double sum = 0;
            for (int v = 0; v < 8; ++v)
                sum += basis[y * 8 + v] * rows[v * 8 + x];
            const long value = std::lround(sum / 2 + 128);
            out[y * 8 + x] = static_cast<std::uint8_t>(std::clamp(value, 0L, 255L));
        }
}

// One block's coefficients in row-major order; false when the data is damaged.
bool decodeBlock(BitReader& reader, int& dc, const std::array<int, 64>& q,
                 std::array<int, 64>& coefficients) {
    coefficients.fill(0);
    const int category = dcTable().decode(reader);
    if (category < 0 || category > 11)
        return false;
    if (category > 0) {
        const int raw = reader.bits(category);
        if (raw < 0)
            return false;
        // dc carries over between blocks: each block's DC is a difference added to the previous
        // block's value.
        dc += extend(raw, category);
    }
    const auto& order = zigZag();
    coefficients[0] = dc * q[0];
    for (int k = 1; k < 64;) {
        const int symbol = acTable().decode(reader);
        if (symbol < 0)
            return false;
        const int run = symbol >> 4;
        const int size = symbol & 0x0F;
        // Size 0 with run 15 skips sixteen zeros. Any other run with size 0 ends the block, and
        // the remaining coefficients stay zero.
        if (size == 0) {
            if (run != 15)
                break; // end of block
            k += 16;
            continue;
        }
        k += run;
        // A run past the last coefficient is damaged data. If a skip brings k to 64 or more, the
        // loop simply ends.
        if (k > 63)
            return false;
        const int raw = reader.bits(size);
        if (raw < 0)
            return false;
        coefficients[order[k]] = extend(raw, size) * q[order[k]];
        ++k;
    }
    return true;
}

} // namespace

std::optional<ImagePacket> decodeImagePacket(int apid, std::span<const std::uint8_t> data) {
    if (apid < kFirstImageApid || apid > kLastImageApid || data.size() <= kHuffmanStart)
        return std::nullopt;
    const int firstBlock = data[8];
    const int qualityFactor = data[13];
    const bool tablesStandard =
        data[9] == 0 && data[10] == 0 && data[11] == 0xFF && data[12] == 0xF0;
    // The MCU number must start a whole packet inside the row: 0, 14, up to 182, and 182 + 14 =
    // 196. A quality factor of at least 1 also keeps quantisation from dividing by zero.
    if (!tablesStandard || firstBlock % kBlocksPerPacket != 0 ||
        firstBlock + kBlocksPerPacket > kBlocksPerRow || qualityFactor < 1 || qualityFactor > 100)
        return std::nullopt;

    ImagePacket packet;
    packet.apid = apid;
    packet.firstBlock = firstBlock;
    const std::int64_t day = (data[0] << 8) | data[1];
    (void)day; // the day is not filled in by every satellite
    // Bytes 2-5 are big-endian milliseconds of the day.
    packet.timeMs = (std::int64_t{data[2]} << 24) | (data[3] << 16) | (data[4] << 8) | data[5];
    if (packet.timeMs >= kDayMs)
        return std::nullopt;

    const std::array<int, 64> q = quantisation(qualityFactor);
    BitReader reader(data.subspan(kHuffmanStart));
    int dc = 0; // each packet starts its own prediction
    std::array<int, 64> coefficients{};
    // Stops at the first damaged block. blocksDecoded counts the valid leading blocks, and the
    // rest stay zero.
    for (int block = 0; block < kBlocksPerPacket; ++block) {
        if (!decodeBlock(reader, dc, q, coefficients))
            break;
        inverseDct(coefficients, packet.pixels.data() + block * 64);
        packet.blocksDecoded = block + 1;
    }
    return packet;
}

int ChannelPicture::completeRows() const {
    int complete = 0;
    for (int row = 0; row < rows; ++row) {
        const auto begin = present.begin() + static_cast<std::ptrdiff_t>(row) * kBlocksPerRow;
        if (std::all_of(begin, begin + kBlocksPerRow, [](std::uint8_t p) { return p != 0; }))
            ++complete;
    }
    return complete;
}

int ChannelPicture::rowsWithData() const {
    int withData = 0;
    for (int row = 0; row < rows; ++row) {
        const auto begin = present.begin() + static_cast<std::ptrdiff_t>(row) * kBlocksPerRow;
        if (std::any_of(begin, begin + kBlocksPerRow, [](std::uint8_t p) { return p != 0; }))
            ++withData;
    }
    return withData;
}

// Packets outside the image APIDs are skipped without being counted as bad.
void PictureAssembler::push(const Packet& packet) {
    if (packet.apid < kFirstImageApid || packet.apid > kLastImageApid)
        return;
    auto image = decodeImagePacket(packet.apid, packet.data);
    if (!image) {
        ++m_bad;
        return;
    }
    m_packets.push_back(*image);
}

std::vector<ChannelPicture> PictureAssembler::pictures() const {
    std::vector<ChannelPicture> result;
    if (m_packets.empty())
        return result;
    // Times are of the day: a pass over midnight has small times after large
    // ones, which then belong to the next day.
    std::int64_t first = m_packets.front().timeMs;
    // Folds the offset from the first packet into ±half a day. With first at 86,390,000 and t at
    // 5,000, d is -86,385,000, which becomes +15,000.
    auto unwrap = [&](std::int64_t t) {
        std::int64_t d = t - first;
        if (d > kDayMs / 2)
            d -= kDayMs;
        if (d < -kDayMs / 2)
            d += kDayMs;
        return d;
    };
    // Starting at 0, the first packet's own offset, means earliest is never later than that
    // packet.
    std::int64_t earliest = 0;
    for (const ImagePacket& p : m_packets)
        earliest = std::min(earliest, unwrap(p.timeMs));
    std::map<int, std::vector<const ImagePacket*>> byChannel;
    std::int64_t lastStrip = -1;
    std::vector<std::pair<std::int64_t, const ImagePacket*>> placed;
    for (const ImagePacket& p : m_packets) {
        const std::int64_t offset = unwrap(p.timeMs) - earliest;
        // Rounds to the nearest strip: an offset of 2,000 ms gives (2000+616)/1232 = 2.
        const std::int64_t strip = (offset + kStripPeriodMs / 2) / kStripPeriodMs;
        // Skipping such packets also stops a damaged time from allocating a huge picture.
        if (strip >= kMaxStrips)
            continue;
        placed.emplace_back(strip, &p);
        lastStrip = std::max(lastStrip, strip);
        // Creates the entry, so every APID with a placed packet gets a picture, in APID order.
        byChannel[p.apid];
    }
    // All channels share this height, e.g. 800 rows when lastStrip is 99. If every packet was
    // skipped, lastStrip stays -1, no channel is listed and the result is empty.
    const int rows = static_cast<int>((lastStrip + 1) * kStripRows);
    std::map<int, ChannelPicture> pictures;
    for (const auto& [apid, unused] : byChannel) {
        ChannelPicture& picture = pictures[apid];
        picture.apid = apid;
        picture.rows = rows;
        picture.pixels.assign(static_cast<std::size_t>(rows) * kPictureWidth, 0);
        picture.present.assign(static_cast<std::size_t>(rows) * kBlocksPerRow, 0);
        picture.lineUtcMs.assign(static_cast<std::size_t>(rows), -1);
    }
    // A later packet for the same strip and blocks overwrites the earlier pixels.
    for (const auto& [strip, p] : placed) {
        ChannelPicture& picture = pictures[p->apid];
        const int top = static_cast<int>(strip) * kStripRows;
        for (int block = 0; block < p->blocksDecoded; ++block) {
            const int column = (p->firstBlock + block) * 8;
            for (int y = 0; y < 8; ++y) {
                const std::size_t row = static_cast<std::size_t>(top + y);
                std::copy_n(p->pixels.data() + block * 64 + y * 8, 8,
                            picture.pixels.data() + row * kPictureWidth + column);
                picture.present[row * kBlocksPerRow + p->firstBlock + block] = 1;
            }
        }
        for (int y = 0; y < kStripRows; ++y) {
            std::int64_t& t = picture.lineUtcMs[static_cast<std::size_t>(top + y)];
            // Only the first packet placed in a strip sets its row times. Rows are 1232/8 = 154 ms
            // apart, and the Moscow offset is removed modulo a day: 2,000,000 becomes (-8,800,000
            // + 86,400,000) = 77,600,000.
            if (t < 0) {
                const std::int64_t msk = p->timeMs + y * kStripPeriodMs / kStripRows;
                t = ((msk - kMoscowOffsetMs) % kDayMs + kDayMs) % kDayMs;
            }
        }
    }
    for (auto& [apid, picture] : pictures)
        result.push_back(std::move(picture));
    return result;
}

} // namespace lrpt
