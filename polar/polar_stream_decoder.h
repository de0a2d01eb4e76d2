#pragma once
// Decoding a whole recorded sample stream into polar pictures, as a reception
// in autosave mode would: the decoding core runs over the stream while a small
// stand-in for the reception window copies each published line into the picture
// after every block (its poll), ends a picture when the signal or the sync is
// lost or the picture is full, and then waits for the next picture start.
// halvex-tool's decode-polar and the tests use it. Owned by one thread.

#include "polar_decoder_core.h"
#include "polar_parameters.h"
#include "polar_picture.h"

#include "receiver/sample_source.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace polar {

// Pictures of this many lines or fewer are dropped, as the window never saves
// them.
constexpr int kMinimumSavedLines = 10;

class StreamEnvironment;

class PolarStreamDecoder {
public:
    // startMs: the UTC time of the stream's first sample, ms since 1970.
    PolarStreamDecoder(const PolarParameters& parameters, long long startMs);

    // Every picture of more than ten lines the stream holds, in order. The name
    // prefix of each is the satellite name of the parameters, or "Polar".
    std::vector<std::unique_ptr<PolarPicture>> decode(std::span<const std::uint8_t> samples);
    // The same over a stream read as it goes; a recording of any length costs
    // the memory of its pictures only.
    std::vector<std::unique_ptr<PolarPicture>> decode(receiver::SampleSource& source);

    const PolarCoreCounters& counters() const { return m_counters; }

private:
    std::vector<std::unique_ptr<PolarPicture>> decodeWith(StreamEnvironment& environment);
    void poll();
    void copyPublished(bool includingLast);
    void beginPicture();
    void endPicture();

    PolarParameters m_parameters;
    long long m_startMs;
    PolarShared* m_shared = nullptr;
    std::unique_ptr<PolarPicture> m_picture;
    bool m_begun = false;
    int m_cursor = 0;
    int m_row = 0;
    int m_lines = 0;
    std::vector<std::uint8_t> m_line;
    std::vector<std::unique_ptr<PolarPicture>> m_pictures;
    PolarCoreCounters m_counters;
};

} // namespace polar
