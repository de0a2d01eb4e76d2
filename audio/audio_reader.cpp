/*
 * Opens audio for demodulation and reads it in blocks as one channel of floats. openRecording
 * checks a libsndfile file's rate, channel count and length before wrapping it in SndfileReader,
 * and openRawAudio checks the same rate and channel limits before wrapping a descriptor in
 * RawReader. Both readers average each frame's channels into one value and count the frames they
 * give. At the end they set m_ended, and set m_error when a read failed or the audio ended short
 * of what it announced. RawReader keeps the bytes of a partial frame across calls.
 */
#include "audio_reader.h"

#include <sndfile.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <vector>

namespace audio {

namespace {

// Stores why only when error is given and always returns false, so a check can end with return
// fail(...).
bool fail(std::string* error, std::string why) {
    if (error)
        *error = std::move(why);
    return false;
}

// Both limits are inclusive: 8000 Hz mono passes, while 4000 Hz, or 0 channels, fails with the
// reason written to error.
bool usableFormat(int rateHz, int channels, std::string* error) {
    if (rateHz < kLowestRateHz || rateHz > kHighestRateHz)
        return fail(error, "unusable sample rate " + std::to_string(rateHz) + " Hz (" +
                               std::to_string(kLowestRateHz) + " to " +
                               std::to_string(kHighestRateHz) + " Hz)");
    if (channels < 1 || channels > kMostChannels)
        return fail(error, "unusable channel count " + std::to_string(channels));
    return true;
}

// mono must hold frames values. For two channels, a frame of 0.2 and 0.6 gives 0.4; a single
// channel is copied as it is.
void averageChannels(const float* interleaved, std::size_t frames, int channels, float* mono) {
    if (channels == 1) {
        std::copy(interleaved, interleaved + frames, mono);
        return;
    }
    const float scale = 1.0f / static_cast<float>(channels);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0.0f;
        for (int c = 0; c < channels; ++c)
            sum +=
                interleaved[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
        mono[f] = sum * scale;
    }
}

class SndfileReader : public AudioReader {
public:
    SndfileReader(SNDFILE* file, const SF_INFO& info) : m_file(file) {
        m_rateHz = info.samplerate;
        m_channels = info.channels;
        m_announcedFrames = info.frames;
        // Floats from integer formats are scaled to -1..1; a float file that
        // goes beyond is left as it is (the demodulator normalises anyway).
        sf_command(m_file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
        m_shortOfHeader = headerClaimsMore(m_file);
    }
    ~SndfileReader() override { sf_close(m_file); }

    std::size_t read(std::span<float> mono, int) override {
        if (m_ended || mono.empty())
            return 0;
        float* target = mono.data();
        sf_count_t want = static_cast<sf_count_t>(mono.size());
        // libsndfile gives whole interleaved frames, so with several channels they land in
        // m_interleaved (mono.size() frames of every channel) and are averaged into mono
        // afterwards; one channel is read straight into mono.
        if (m_channels > 1) {
            m_interleaved.resize(mono.size() * static_cast<std::size_t>(m_channels));
            target = m_interleaved.data();
        }
        const sf_count_t got = sf_readf_float(m_file, target, want);
        // Zero or fewer frames is the end of the file or a failure; finish tells which.
        if (got <= 0) {
            finish();
            return 0;
        }
        if (m_channels > 1)
            averageChannels(m_interleaved.data(), static_cast<std::size_t>(got), m_channels,
                            mono.data());
        m_framesRead += got;
        return static_cast<std::size_t>(got);
    }

private:
    void finish() {
        m_ended = true;
        // The first cause found wins: a libsndfile error, then fewer frames than announced, then a
        // header that claims more bytes than the file holds.
        if (sf_error(m_file) != SF_ERR_NO_ERROR)
            m_error = std::string("read error: ") + sf_strerror(m_file);
        else if (m_announcedFrames > 0 && m_framesRead < m_announcedFrames)
            m_error = "the recording ends early: " + std::to_string(m_framesRead) + " of " +
                      std::to_string(m_announcedFrames) + " frames";
        else if (!m_shortOfHeader.empty())
            m_error = m_shortOfHeader;
    }

    // A WAV file cut short keeps the length its header announced; libsndfile
    // then reads what is there and notes in its log "data : <announced>
    // (should be <present>)". Empty when the file holds what its header says.
    static std::string headerClaimsMore(SNDFILE* file) {
        // The last byte is kept back from libsndfile so the log always ends in a zero and the
        // string built from it stops there.
        std::vector<char> log(8192, '\0');
        sf_command(file, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size() - 1));
        const std::string text(log.data());
        std::size_t at = 0;
        while ((at = text.find("data", at)) != std::string::npos) {
            const std::size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end == std::string::npos ? end : end - at);
            // Moving past this "data" lets the next find reach a later line instead of matching
            // the same place again.
            at += 4;
            long long announced = 0, present = 0;
            // Example: the log line "data : 1000 (should be 600)" reads as 1000 announced and 600
            // present, so the message names 1000 bytes announced and 600 held.
            if (std::sscanf(line.c_str(), "data : %lld (should be %lld)", &announced, &present) ==
                    2 &&
                present < announced)
                return "the recording ends early: its header announces " +
                       std::to_string(announced) + " bytes of audio, the file holds " +
                       std::to_string(std::max(present, 0LL));
        }
        return {};
    }

    SNDFILE* m_file;
    std::string m_shortOfHeader;
    std::vector<float> m_interleaved;
};

class RawReader : public AudioReader {
public:
    RawReader(int fd, int rateHz, int channels) : m_fd(fd) {
        m_rateHz = rateHz;
        m_channels = channels;
    }

    std::size_t read(std::span<float> mono, int timeoutMs) override {
        if (m_ended || mono.empty())
            return 0;
        // Two bytes for each channel: a stereo frame takes 4 bytes.
        const std::size_t frameBytes = 2 * static_cast<std::size_t>(m_channels);
        m_bytes.resize(mono.size() * frameBytes);
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        // A live source gives what has come once a whole frame is in; a file or
        // a pipe read without a time limit fills the block.
        while (m_have < m_bytes.size() && !(timeoutMs >= 0 && m_have >= frameBytes)) {
            int waitMs = -1;
            if (timeoutMs >= 0) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                        .count();
                // Out of time: 0 is returned without ending, and any bytes already held stay in
                // m_bytes for the next call.
                if (left <= 0)
                    return 0;
                waitMs = static_cast<int>(left);
            }
            pollfd p{m_fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, waitMs);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0)
                return 0;
            // A failed poll is treated as a failed read, so it ends the audio with the error text.
            const ssize_t n =
                ready < 0 ? -1 : ::read(m_fd, m_bytes.data() + m_have, m_bytes.size() - m_have);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            // A read of 0 bytes is the end of the stream and leaves no error. The loop breaks
            // rather than returning so that whole frames already held are still given.
            if (n <= 0) {
                m_ended = true;
                if (n < 0)
                    m_error = "cannot read the audio";
                break;
            }
            m_have += static_cast<std::size_t>(n);
        }
        if (m_have < frameBytes)
            return 0;
        const std::size_t frames = m_have / frameBytes;
        m_mix.resize(frames * static_cast<std::size_t>(m_channels));
        for (std::size_t i = 0; i < m_mix.size(); ++i) {
            // Low byte first: the bytes 0x00 0x80 give -32768, which scales to -1.0.
            const auto v = static_cast<std::int16_t>(m_bytes[2 * i] | (m_bytes[2 * i + 1] << 8));
            m_mix[i] = static_cast<float>(v) / 32768.0f;
        }
        averageChannels(m_mix.data(), frames, m_channels, mono.data());
        // A partial frame waits for the rest of its bytes.
        const std::size_t used = frames * frameBytes;
        // Example: stereo frames of 4 bytes with 10 bytes held give 2 frames, and the last 2 bytes
        // move to the front.
        std::copy(m_bytes.begin() + static_cast<std::ptrdiff_t>(used),
                  m_bytes.begin() + static_cast<std::ptrdiff_t>(m_have), m_bytes.begin());
        m_have -= used;
        m_framesRead += static_cast<long long>(frames);
        return frames;
    }

private:
    int m_fd;
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_have = 0;
    std::vector<float> m_mix;
};

} // namespace

std::unique_ptr<AudioReader> openRecording(const std::string& path, std::string* error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        // With a null handle, sf_strerror reports why the last open failed.
        fail(error, std::string("not a recording that can be read: ") + sf_strerror(nullptr));
        return nullptr;
    }
    if (!usableFormat(info.samplerate, info.channels, error)) {
        sf_close(file);
        return nullptr;
    }
    // A file whose header says it holds no frames is refused here rather than giving nothing but
    // silence later.
    if (info.frames == 0) {
        sf_close(file);
        fail(error, "the recording holds no audio");
        return nullptr;
    }
    return std::make_unique<SndfileReader>(file, info);
}

std::unique_ptr<AudioReader> openRawAudio(int fd, int rateHz, int channels, std::string* error) {
    if (fd < 0) {
        fail(error, "no audio to read");
        return nullptr;
    }
    if (!usableFormat(rateHz, channels, error))
        return nullptr;
    return std::make_unique<RawReader>(fd, rateHz, channels);
}

} // namespace audio
