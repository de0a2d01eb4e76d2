#include "lrpt/frame_decoder.h"

// libfec's header declares C functions without saying so.
extern "C" {
#include <fec.h>
}

#include <algorithm>
#include <bit>
#include <mutex>

namespace lrpt {

namespace {

constexpr int kCaduDataBits = kCaduBytes * 8;
// The Viterbi decoder runs this far into the next frame's marker so that the
// last bits of a frame are decided with as much code behind them as the rest.
constexpr int kLookAheadBits = 32;
// The first six data bits of the marker are coded together with the previous
// frame's last bits, so its first twelve coded bits are not known in advance.
constexpr std::uint64_t kMarkerMask = (std::uint64_t{1} << 52) - 1;
// Searching: a false marker in random bits with at most this many of 52
// differences is rarer than one in 10^8 positions.
constexpr int kSearchErrors = 6;
// A noisier marker is taken when a second one follows a frame later: two
// random matches this close come less than once in 10^8 positions.
constexpr int kConfirmedErrors = 12;
// Where the previous frame says the next marker must be, a noisier one is kept.
constexpr int kFlywheelErrors = 16;
constexpr unsigned kAsmLastSixBits = kAsm & 0x3F;

void setPolynomials() {
    // The satellite's G1 = 171 and G2 = 133 (octal) in libfec's bit order,
    // G1's stream first.
    static std::once_flag once;
    std::call_once(once, [] {
        int polys[2] = {V27POLYB, V27POLYA};
        set_viterbi27_polynomial(polys);
    });
}

std::uint64_t patternFor(int hypothesis) {
    std::uint64_t pattern = 0;
    for (int pair = 0; pair < 32; ++pair) {
        const int shift = 62 - 2 * pair;
        int i = ((kCodedAsm >> (shift + 1)) & 1) ? -1 : 1;
        int q = ((kCodedAsm >> shift) & 1) ? -1 : 1;
        applyHypothesis(hypothesis, i, q);
        pattern |= std::uint64_t{i < 0} << (shift + 1);
        pattern |= std::uint64_t{q < 0} << shift;
    }
    return pattern;
}

const std::array<std::uint64_t, 8>& patterns() {
    static const std::array<std::uint64_t, 8> all = [] {
        std::array<std::uint64_t, 8> p{};
        for (int h = 0; h < 8; ++h)
            p[h] = patternFor(h);
        return p;
    }();
    return all;
}

unsigned char toViterbiSymbol(int soft) {
    // libfec: 0 is a sure 0, 255 a sure 1; the files: negative is 1.
    return static_cast<unsigned char>(std::clamp(128 - soft, 0, 255));
}

} // namespace

void applyHypothesis(int hypothesis, int& i, int& q) {
    if (hypothesis & 4)
        std::swap(i, q);
    for (int turn = 0; turn < (hypothesis & 3); ++turn) {
        const int newI = -q; // a quarter turn: (I + jQ) * j
        q = i;
        i = newI;
    }
}

void undoHypothesis(int hypothesis, int& i, int& q) {
    for (int turn = 0; turn < (hypothesis & 3); ++turn) {
        const int newI = q;
        q = -i;
        i = newI;
    }
    if (hypothesis & 4)
        std::swap(i, q);
}

std::vector<std::int8_t> differentialDecode(std::span<const std::int8_t> soft) {
    std::vector<std::int8_t> out(soft.size(), 0);
    for (std::size_t n = 2; n < soft.size(); ++n) {
        const int a = soft[n];
        const int b = soft[n - 2];
        const int magnitude = std::min(std::abs(a), std::abs(b));
        // Equal signs are bit 0 (positive), different ones bit 1.
        const bool differ = (a < 0) != (b < 0);
        out[n] = static_cast<std::int8_t>(std::min(magnitude, 127) * (differ ? -1 : 1));
    }
    return out;
}

void derandomise(std::span<std::uint8_t> frame) {
    // x^8 + x^7 + x^5 + x^3 + 1 from all ones; period 255 bytes.
    static const std::array<std::uint8_t, 255> sequence = [] {
        std::array<std::uint8_t, 255> s{};
        unsigned state = 0xFF;
        for (auto& byte : s) {
            byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                byte = static_cast<std::uint8_t>((byte << 1) | (state & 1));
                const unsigned feedback = (state ^ (state >> 3) ^ (state >> 5) ^ (state >> 7)) & 1;
                state = (state >> 1) | (feedback << 7);
            }
        }
        return s;
    }();
    for (std::size_t n = 0; n < frame.size(); ++n)
        frame[n] ^= sequence[n % sequence.size()];
}

int correctFrame(std::span<std::uint8_t, kFrameBytes> frame) {
    std::array<std::array<unsigned char, 255>, 4> codewords{};
    for (int n = 0; n < kFrameBytes; ++n)
        codewords[n % 4][n / 4] = frame[n];
    int corrected = 0;
    for (auto& codeword : codewords) {
        const int result = decode_rs_8(codeword.data(), nullptr, 0, 0);
        if (result < 0)
            return -1;
        corrected += result;
    }
    for (int n = 0; n < kFrameBytes; ++n)
        frame[n] = codewords[n % 4][n / 4];
    return corrected;
}

void SoftFrameDecoder::ViterbiDeleter::operator()(void* p) const {
    delete_viterbi27(p);
}

SoftFrameDecoder::SoftFrameDecoder(SoftOptions options) : m_options(options) {
    setPolynomials();
    m_viterbi.reset(create_viterbi27(kCaduDataBits + kLookAheadBits));
    m_symbols.resize(2 * (kCaduDataBits + kLookAheadBits));
    m_decoded.resize(kCaduBytes + kLookAheadBits / 8 + 1);
}

SoftFrameDecoder::~SoftFrameDecoder() = default;

int SoftFrameDecoder::markerErrors(std::span<const std::int8_t> soft, std::size_t position,
                                   int hypothesis) const {
    if (position + 64 > soft.size())
        return 64;
    std::uint64_t window = 0;
    for (std::size_t n = 0; n < 64; ++n)
        window = (window << 1) | std::uint64_t{soft[position + n] < 0};
    return std::popcount((window ^ patterns()[hypothesis]) & kMarkerMask);
}

bool SoftFrameDecoder::findMarker(std::span<const std::int8_t> soft, std::size_t from,
                                  std::size_t& position, int& hypothesis) const {
    if (from >= soft.size())
        return false;
    const auto& all = patterns();
    std::uint64_t window = 0;
    for (std::size_t n = from; n < soft.size(); ++n) {
        window = (window << 1) | std::uint64_t{soft[n] < 0};
        if (n < from + 63)
            continue;
        bool candidate = false;
        for (int h = 0; h < 8 && !candidate; ++h)
            candidate = std::popcount((window ^ all[h]) & kMarkerMask) <= kConfirmedErrors;
        if (!candidate)
            continue;
        // The marker's neighbours (a bit or two off, another hypothesis)
        // match it partly: the best place and hypothesis nearby wins, judged
        // with the marker a frame later where there is one.
        const std::size_t start = n - 63;
        int bestScore = 1 << 20;
        for (std::size_t p = start; p < start + 64; ++p) {
            for (int h = 0; h < 8; ++h) {
                const int here = markerErrors(soft, p, h);
                const std::size_t nextAt = p + kCodedCaduBits;
                const int next = nextAt + 64 <= soft.size() ? markerErrors(soft, nextAt, h) : here;
                const bool accepted =
                    here <= kSearchErrors || (here <= kConfirmedErrors && next <= kConfirmedErrors);
                if (accepted && here + next < bestScore) {
                    bestScore = here + next;
                    position = p;
                    hypothesis = h;
                }
            }
        }
        if (bestScore < (1 << 20))
            return true;
    }
    return false;
}

Frame SoftFrameDecoder::decodeFrameAt(std::span<const std::int8_t> soft, std::size_t position,
                                      int hypothesis) {
    const std::size_t pairs = kCaduDataBits + kLookAheadBits;
    for (std::size_t pair = 0; pair < pairs; ++pair) {
        const std::size_t at = position + 2 * pair;
        // Past the end of the input the bits are unknown: neutral symbols.
        int i = at < soft.size() ? soft[at] : 0;
        int q = at + 1 < soft.size() ? soft[at + 1] : 0;
        undoHypothesis(hypothesis, i, q);
        m_symbols[2 * pair] = toViterbiSymbol(i);
        m_symbols[2 * pair + 1] = toViterbiSymbol(q);
    }
    init_viterbi27(m_viterbi.get(), 0);
    update_viterbi27_blk(m_viterbi.get(), m_symbols.data(), static_cast<int>(pairs));
    // The decoder ends in the state the next marker leaves: its last six bits.
    std::fill(m_decoded.begin(), m_decoded.end(), 0);
    chainback_viterbi27(m_viterbi.get(), m_decoded.data(), static_cast<unsigned>(pairs - 6),
                        kAsmLastSixBits);

    Frame frame;
    frame.inputOffset = position;
    std::copy_n(m_decoded.begin() + kAsmBytes, kFrameBytes, frame.bytes.begin());
    derandomise(frame.bytes);
    const int corrected = correctFrame(frame.bytes);
    frame.ok = corrected >= 0;
    frame.correctedBytes = std::max(corrected, 0);
    return frame;
}

std::vector<Frame> SoftFrameDecoder::decode(std::span<const std::int8_t> input) {
    std::vector<std::int8_t> differential;
    std::span<const std::int8_t> soft = input;
    if (m_options.differential) {
        differential = differentialDecode(input);
        soft = differential;
    }
    std::vector<Frame> frames;
    std::size_t position = 0;
    int hypothesis = -1;
    m_stoppedAt = soft.size();
    bool locked = false;
    std::size_t searchFrom = 0;
    while (true) {
        if (locked && markerErrors(soft, position, hypothesis) <= kFlywheelErrors) {
            // The next frame follows the last one without a gap.
        } else {
            int found = -1;
            if (!findMarker(soft, searchFrom, position, found))
                break;
            if (hypothesis >= 0 && found != hypothesis)
                ++m_stats.phaseChanges;
            hypothesis = found;
        }
        // A frame needs its whole length; the look-ahead may run off the end.
        if (position + kCodedCaduBits > soft.size()) {
            m_stoppedAt = position;
            break;
        }
        Frame frame = decodeFrameAt(soft, position, hypothesis);
        ++m_stats.found;
        if (frame.ok) {
            if (frame.correctedBytes > 0)
                ++m_stats.corrected;
            m_stats.correctedBytes += frame.correctedBytes;
            locked = true;
        } else {
            ++m_stats.lost;
            // A failed frame may mean the marker was false or the phase slipped:
            // the next one must be found again, not assumed.
            locked = markerErrors(soft, position, hypothesis) <= kSearchErrors;
        }
        frames.push_back(frame);
        searchFrom = position + 64;
        position += kCodedCaduBits;
    }
    return frames;
}

std::vector<Frame> decodeCadus(std::span<const std::uint8_t> bytes, FrameStats& stats) {
    std::vector<Frame> frames;
    std::size_t at = 0;
    while (at + kCaduBytes <= bytes.size()) {
        const std::uint32_t marker = (std::uint32_t{bytes[at]} << 24) |
                                     (std::uint32_t{bytes[at + 1]} << 16) |
                                     (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
        if (marker != kAsm) {
            ++at;
            continue;
        }
        Frame frame;
        frame.inputOffset = at;
        std::copy_n(bytes.begin() + at + kAsmBytes, kFrameBytes, frame.bytes.begin());
        const int corrected = correctFrame(frame.bytes);
        frame.ok = corrected >= 0;
        frame.correctedBytes = std::max(corrected, 0);
        ++stats.found;
        if (!frame.ok)
            ++stats.lost;
        else if (corrected > 0)
            ++stats.corrected;
        stats.correctedBytes += frame.correctedBytes;
        frames.push_back(frame);
        at += kCaduBytes;
    }
    return frames;
}

} // namespace lrpt
