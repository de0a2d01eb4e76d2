#include "demodulated_stream.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace audio {

namespace {

// A tenth of a second of audio at the rate read; a live source gives less.
int blockFrames(int rateHz) {
    return std::max(rateHz / 10, 1024);
}

} // namespace

DemodulatedStream::DemodulatedStream(std::unique_ptr<AudioReader> reader)
    : m_reader(std::move(reader)), m_demodulator(m_reader->rateHz()) {
    m_audio.resize(static_cast<std::size_t>(blockFrames(m_reader->rateHz())));
}

std::string DemodulatedStream::error() const {
    if (!m_demodulator.ok())
        return m_demodulator.error();
    return m_reader->error();
}

// One block of audio through the demodulator. False when nothing came: the
// audio has ended (and the demodulator is then emptied) or a live source was
// silent for timeoutMs.
bool DemodulatedStream::fill(int timeoutMs) {
    if (m_finished)
        return false;
    if (m_pos > 0) {
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(m_pos));
        m_pos = 0;
    }
    if (!m_demodulator.ok()) {
        m_finished = true;
        return false;
    }
    const std::size_t got = m_reader->read(m_audio, timeoutMs);
    if (got > 0)
        m_demodulator.push(std::span<const float>(m_audio.data(), got), m_pending);
    if (m_reader->ended()) {
        m_demodulator.finish(m_pending);
        m_finished = true;
    }
    return got > 0 || m_finished;
}

std::size_t DemodulatedStream::read(std::span<std::uint8_t> out, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    std::size_t done = 0;
    while (done < out.size()) {
        if (m_pos >= m_pending.size()) {
            int wait = timeoutMs;
            if (timeoutMs >= 0) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                        .count();
                if (left <= 0)
                    break;
                wait = static_cast<int>(left);
            }
            if (!fill(wait))
                break;
        }
        const std::size_t n = std::min(out.size() - done, m_pending.size() - m_pos);
        if (n > 0)
            std::memcpy(out.data() + done, m_pending.data() + m_pos, n);
        m_pos += n;
        done += n;
        if (m_finished && m_pos >= m_pending.size())
            break;
        // A live source hands over what it has rather than wait for more.
        if (timeoutMs >= 0 && done > 0 && m_pos >= m_pending.size())
            break;
    }
    m_given += static_cast<long long>(done);
    return done;
}

bool DemodulatedStream::take(std::span<std::uint8_t> out) {
    const std::size_t got = read(out);
    if (got < out.size()) {
        std::memset(out.data() + got, 0, out.size() - got);
        return false;
    }
    return true;
}

} // namespace audio
