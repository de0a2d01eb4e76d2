/*
 * Turns SDR recordings into receiver audio. openIqSource reads the header or the format the caller
 * names and builds one of two sources: SndfileIq for a stereo file libsndfile can read, or RawIq
 * for headerless interleaved pairs, which it converts to floats byte by byte. FmAudioReader wraps
 * any IqSource. It pulls blocks of pairs into an FmDemodulator and serves the audio from a buffer,
 * filling a whole request from a recording but only what arrives within the timeout from a live
 * source. Rates outside kLowestIqRateHz..kHighestIqRateHz are refused before any reader is built.
 */
#include "iq_reader.h"

#include "fm_demodulator.h"

#include <sndfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace audio {

namespace {

// Stores the reason only when the caller passed somewhere to put it, and always returns false, so
// a check can end with return fail(...).
bool fail(std::string* error, std::string why) {
    if (error)
        *error = std::move(why);
    return false;
}

class SndfileIq : public IqSource {
public:
    explicit SndfileIq(SNDFILE* file) : m_file(file) {
        // With normalisation on, integer-coded files read as floats of about -1..1, the same range
        // the raw formats are converted to.
        sf_command(m_file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    }
    ~SndfileIq() override { sf_close(m_file); }
    // A libsndfile frame is one sample from each channel, so one frame is one I/Q pair and
    // pairs.size() / 2 frames fill the span. The timeout is ignored because a file never waits.
    std::size_t read(std::span<float> pairs, int) override {
        const sf_count_t got =
            sf_readf_float(m_file, pairs.data(), static_cast<sf_count_t>(pairs.size() / 2));
        // Zero or less means the end or a failure. Only a library error sets m_error, so a clean
        // end leaves it empty and the reader treats it as a normal end.
        if (got <= 0) {
            if (sf_error(m_file) != SF_ERR_NO_ERROR)
                m_error = std::string("read error: ") + sf_strerror(m_file);
            return 0;
        }
        return static_cast<std::size_t>(got);
    }

private:
    SNDFILE* m_file;
};

class RawIq : public IqSource {
public:
    RawIq(int fd, IqFormat format) : m_fd(fd), m_format(format) {}
    ~RawIq() override { ::close(m_fd); }

    static std::size_t pairBytes(IqFormat format) {
        // Two values of 1, 2 or 4 bytes. Any format other than Cu8 or Cs16 counts as 8 bytes a
        // pair.
        return format == IqFormat::Cu8 ? 2 : format == IqFormat::Cs16 ? 4 : 8;
    }

    std::size_t read(std::span<float> pairs, int) override {
        const std::size_t frameBytes = pairBytes(m_format);
        // The buffer is sized to the pairs asked for. Bytes of a partial pair kept from the last
        // call stay at the front, counted by m_have.
        m_bytes.resize(pairs.size() / 2 * frameBytes);
        // Whole pairs only; a partial pair waits for its other bytes.
        while (m_have < m_bytes.size()) {
            const ssize_t n = ::read(m_fd, m_bytes.data() + m_have, m_bytes.size() - m_have);
            // A read cut short by a signal is retried. Any other error is recorded, and it or end
            // of file stops the loop with whatever whole pairs have arrived.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                m_error = std::string("read error: ") + std::strerror(errno);
            if (n <= 0)
                break;
            m_have += static_cast<std::size_t>(n);
        }
        // For example, Cs16 with 10 bytes held gives 2 pairs and uses 8 bytes. The 2 bytes left
        // over move to the front, and m_have becomes 2 for the next call.
        const std::size_t frames = m_have / frameBytes;
        convert(frames, pairs.data());
        const std::size_t used = frames * frameBytes;
        std::copy(m_bytes.begin() + static_cast<std::ptrdiff_t>(used),
                  m_bytes.begin() + static_cast<std::ptrdiff_t>(m_have), m_bytes.begin());
        m_have -= used;
        return frames;
    }

private:
    void convert(std::size_t frames, float* out) const {
        const std::uint8_t* b = m_bytes.data();
        const std::size_t values = 2 * frames;
        switch (m_format) {
        case IqFormat::Cu8:
            for (std::size_t i = 0; i < values; ++i)
                out[i] = (static_cast<float>(b[i]) - 127.5f) / 128.0f;
            break;
        case IqFormat::Cs16:
            for (std::size_t i = 0; i < values; ++i)
                out[i] =
                    static_cast<float>(static_cast<std::int16_t>(b[2 * i] | (b[2 * i + 1] << 8))) /
                    32768.0f;
            break;
        default:
            for (std::size_t i = 0; i < values; ++i) {
                // The four bytes are joined little-endian, and memcpy then reinterprets the bits
                // as a float. Finite values are clamped to ±1000 as well.
                std::uint32_t bits = static_cast<std::uint32_t>(b[4 * i]) |
                                     static_cast<std::uint32_t>(b[4 * i + 1]) << 8 |
                                     static_cast<std::uint32_t>(b[4 * i + 2]) << 16 |
                                     static_cast<std::uint32_t>(b[4 * i + 3]) << 24;
                float v = 0.0f;
                std::memcpy(&v, &bits, sizeof v);
                // A damaged file's NaN or infinity must not reach the filters.
                out[i] = std::isfinite(v) ? std::clamp(v, -1e3f, 1e3f) : 0.0f;
            }
            break;
        }
    }

    int m_fd;
    IqFormat m_format;
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_have = 0;
};

// The FM audio of an I/Q source, as a recording's audio.
class FmAudioReader : public AudioReader {
public:
    FmAudioReader(std::unique_ptr<IqSource> source, int iqRateHz, long long iqFrames)
        : m_source(std::move(source)), m_fm(iqRateHz) {
        m_rateHz = m_fm.audioRateHz();
        m_sourceRateHz = iqRateHz;
        m_channels = 1;
        m_announcedFrames = iqFrames;
        // Each block is a twentieth of a second of pairs, at least 1024 pairs, and holds two
        // floats a pair. At 250000 Hz that is 12500 pairs, or 25000 floats.
        m_block.resize(2 * static_cast<std::size_t>(std::max(iqRateHz / 20, 1024)));
    }

    // A live source gets at most one call to more, so the result may be short or empty. A
    // recording keeps reading until the request is filled or the source ends.
    std::size_t read(std::span<float> mono, int timeoutMs) override {
        if (m_source->live()) {
            // A receiver gives what it has within the time; the rest follows.
            if (m_pos + mono.size() > m_audio.size() && !m_sourceEnded)
                more(timeoutMs);
        } else {
            while (m_pos + mono.size() > m_audio.size() && !m_sourceEnded)
                more(-1);
        }
        const std::size_t n = std::min(mono.size(), m_audio.size() - m_pos);
        std::copy_n(m_audio.begin() + static_cast<std::ptrdiff_t>(m_pos), n, mono.begin());
        m_pos += n;
        // The reader ends only when the source has ended and all the buffered audio has been
        // handed out.
        if (m_sourceEnded && m_pos >= m_audio.size())
            m_ended = true;
        return n;
    }

private:
    // Audio already handed out is dropped first, so the buffer holds only what is not yet read
    // rather than the whole recording.
    void more(int timeoutMs) {
        if (m_pos > 0) {
            m_audio.erase(m_audio.begin(), m_audio.begin() + static_cast<std::ptrdiff_t>(m_pos));
            m_pos = 0;
        }
        const std::size_t got = m_source->read(m_block, timeoutMs);
        // Nothing in time from a receiver that is still there: not an end.
        if (got == 0 && m_source->live() && !m_source->ended())
            return;
        m_framesRead += static_cast<long long>(got);
        bool ok = true;
        // Once the source gives nothing, finish flushes what the demodulator still holds. That can
        // include the whole search block when the recording was shorter than it.
        if (got > 0)
            ok = m_fm.push(std::span<const float>(m_block.data(), 2 * got), m_audio);
        else
            ok = m_fm.finish(m_audio);
        // A demodulator failure, such as no carrier in range, also ends the source, so later reads
        // stop asking for more.
        if (!ok) {
            m_error = m_fm.error();
            m_sourceEnded = true;
        } else if (got == 0) {
            m_sourceEnded = true;
            // The source's own error comes first. Without one, a regular file that gave fewer
            // pairs than its size promised reports, for example, "600000 of 1000000".
            if (!m_source->error().empty())
                m_error = m_source->error();
            else if (m_announcedFrames > 0 && m_framesRead < m_announcedFrames)
                m_error = "the recording ends early: " + std::to_string(m_framesRead) + " of " +
                          std::to_string(m_announcedFrames) + " I/Q pairs";
        }
    }

    std::unique_ptr<IqSource> m_source;
    FmDemodulator m_fm;
    std::vector<float> m_block;
    std::vector<float> m_audio;
    std::size_t m_pos = 0;
    bool m_sourceEnded = false;
};

bool usableIqRate(long long rateHz, std::string* error) {
    // Both bounds are inclusive.
    if (rateHz < kLowestIqRateHz || rateHz > kHighestIqRateHz)
        return fail(error, "unusable I/Q rate " + std::to_string(rateHz) + " Hz (" +
                               std::to_string(kLowestIqRateHz) + " to " +
                               std::to_string(kHighestIqRateHz) + " Hz)");
    return true;
}

} // namespace

std::unique_ptr<AudioReader> fmAudioOf(std::unique_ptr<IqSource> source, int iqRateHz,
                                       long long announcedPairs, std::string* error) {
    // A null source gives nullptr without setting error.
    if (!source || !usableIqRate(iqRateHz, error))
        return nullptr;
    return std::make_unique<FmAudioReader>(std::move(source), iqRateHz, announcedPairs);
}

std::optional<IqFormat> iqFormatNamed(const std::string& name) {
    // The names must match exactly, lower case. Recording has no name here.
    if (name == "cu8")
        return IqFormat::Cu8;
    if (name == "cs16")
        return IqFormat::Cs16;
    if (name == "cf32")
        return IqFormat::Cf32;
    return std::nullopt;
}

std::unique_ptr<IqSource> openIqSource(const std::string& path, IqFormat format, int rateHz,
                                       IqSourceShape* shape, std::string* error) {
    if (format == IqFormat::Recording) {
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        if (!file) {
            // With a null handle, sf_strerror describes the last failed open.
            fail(error, std::string("not a recording that can be read: ") + sf_strerror(nullptr));
            return nullptr;
        }
        // When the channel count is wrong, the rate is never checked, so only the channel message
        // is given. The file is closed on either failure because no source owns it yet.
        if (info.channels != 2 || !usableIqRate(info.samplerate, error)) {
            if (info.channels != 2)
                fail(error, "an I/Q recording has two channels (I left, Q right), this one has " +
                                std::to_string(info.channels));
            sf_close(file);
            return nullptr;
        }
        if (shape)
            *shape = {info.samplerate, info.frames};
        return std::make_unique<SndfileIq>(file);
    }
    if (!usableIqRate(rateHz, error))
        return nullptr;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fail(error, std::string("cannot open: ") + std::strerror(errno));
        return nullptr;
    }
    struct stat st {};
    long long frames = -1;
    // A length is known only for a regular file: its size divided by the pair size, with a
    // trailing partial pair dropped. For example, a 1001-byte cu8 file holds 500 pairs. Pipes and
    // devices give -1, which turns off the early-end check.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        frames =
            static_cast<long long>(st.st_size) / static_cast<long long>(RawIq::pairBytes(format));
    if (frames == 0) {
        ::close(fd);
        fail(error, "the recording holds no I/Q samples");
        return nullptr;
    }
    if (shape)
        *shape = {rateHz, frames};
    // RawIq takes the descriptor and closes it when it is destroyed.
    return std::make_unique<RawIq>(fd, format);
}

std::unique_ptr<AudioReader> openIqRecording(const std::string& path, IqFormat format, int rateHz,
                                             std::string* error) {
    IqSourceShape shape;
    std::unique_ptr<IqSource> source = openIqSource(path, format, rateHz, &shape, error);
    if (!source)
        return nullptr;
    // The rate comes from the header for a recording and from the caller for a raw file.
    return fmAudioOf(std::move(source), shape.rateHz, shape.pairs, error);
}

} // namespace audio
