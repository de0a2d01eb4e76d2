#pragma once
// Meteor-M LRPT channel decoding: soft symbols or stored CADUs in, checked
// transfer frames out. The satellite's chain is attached sync marker, CCSDS
// randomiser, Reed-Solomon (255,223) interleaved four times, then a rate 1/2
// K = 7 convolutional code over everything (the encoder runs on across
// frames), QPSK or OQPSK, and for the newer satellites NRZ-M differential
// coding before the convolutional code. This undoes it in the other order.
//
// Owned by one thread at a time (the decoding command, a test); it keeps the
// Viterbi decoder's buffers between frames.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace lrpt {

constexpr int kCaduBytes = 1024; // sync marker + VCDU + RS check bytes
constexpr int kAsmBytes = 4;
constexpr int kFrameBytes = kCaduBytes - kAsmBytes; // what the randomiser and RS cover
constexpr int kCodedCaduBits = kCaduBytes * 8 * 2;  // soft bits of one frame on air
constexpr std::uint32_t kAsm = 0x1ACFFC1D;
// The marker convolutionally coded from the zero state, G1 output first.
constexpr std::uint64_t kCodedAsm = 0x035D49C24FF2686Bull;

// A frame after Reed-Solomon: the 892 VCDU bytes and the 128 check bytes.
struct Frame {
    std::array<std::uint8_t, kFrameBytes> bytes{};
    bool ok = false;             // every codeword decoded
    int correctedBytes = 0;      // bytes Reed-Solomon put right
    std::size_t inputOffset = 0; // where its marker starts: soft bits or bytes
};

struct FrameStats {
    int found = 0;     // markers found and decoded
    int corrected = 0; // frames that needed corrections and got them
    int correctedBytes = 0;
    int lost = 0;         // frames Reed-Solomon could not decode
    int phaseChanges = 0; // the winning rotation or mirror changed
};

struct SoftOptions {
    bool differential = false; // NRZ-M coding (M2-x modes)
    bool interleaved = false;  // 80k mode: markers and convolutional interleaver
};

// The soft-bit sign convention of the files: negative is bit 1. Each of the
// eight hypotheses is a mirror (I and Q swapped) then 0-3 quarter turns.
void applyHypothesis(int hypothesis, int& i, int& q);
void undoHypothesis(int hypothesis, int& i, int& q);

class SoftFrameDecoder {
public:
    explicit SoftFrameDecoder(SoftOptions options = {});
    ~SoftFrameDecoder();
    SoftFrameDecoder(const SoftFrameDecoder&) = delete;
    SoftFrameDecoder& operator=(const SoftFrameDecoder&) = delete;

    // Every frame of a whole recording of soft bits (one signed byte a coded
    // bit, I then Q), in order, lost ones included with ok false.
    std::vector<Frame> decode(std::span<const std::int8_t> soft);
    const FrameStats& stats() const { return m_stats; }
    // Soft bits consumed before the last marker was lost for good (the input's
    // length when the decoder ran to its end).
    std::size_t stoppedAt() const { return m_stoppedAt; }

private:
    // Searches from bit position from; returns the marker's position and
    // hypothesis, or false.
    bool findMarker(std::span<const std::int8_t> soft, std::size_t from, std::size_t& position,
                    int& hypothesis) const;
    int markerErrors(std::span<const std::int8_t> soft, std::size_t position, int hypothesis) const;
    Frame decodeFrameAt(std::span<const std::int8_t> soft, std::size_t position, int hypothesis);

    SoftOptions m_options;
    FrameStats m_stats;
    std::size_t m_stoppedAt = 0;
    struct ViterbiDeleter {
        void operator()(void* p) const;
    };
    std::unique_ptr<void, ViterbiDeleter> m_viterbi;
    std::vector<unsigned char> m_symbols;
    std::vector<unsigned char> m_decoded;
};

// Stored CADUs (marker + derandomised frame + check bytes, 1024 bytes each):
// the marker is looked for byte by byte, so a damaged or shifted file still
// gives every whole frame it holds.
std::vector<Frame> decodeCadus(std::span<const std::uint8_t> bytes, FrameStats& stats);

// The CCSDS randomiser sequence over the 1020 bytes after the marker; applying
// it twice gives the original.
void derandomise(std::span<std::uint8_t> frame);

// Reed-Solomon (255,223), four codewords interleaved byte by byte,
// conventional basis. Corrects frame in place; the number of bytes corrected,
// or -1 when a codeword cannot be decoded (the frame is then left as it was).
int correctFrame(std::span<std::uint8_t, kFrameBytes> frame);

// NRZ-M undone after the convolutional code: the code is linear, so each of
// its two output streams carries the difference of consecutive bits. Soft XOR
// of every bit with the one two places earlier.
std::vector<std::int8_t> differentialDecode(std::span<const std::int8_t> soft);

} // namespace lrpt
