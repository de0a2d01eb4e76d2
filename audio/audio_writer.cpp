/*
 * Writes one channel of float audio to a file through libsndfile and keeps the first failure so
 * that close can report it. open closes any earlier file and checks the format word before
 * creating the new one. After a short write, later writes are refused, and close adds its own
 * failure only when nothing failed before.
 */
#include "audio_writer.h"

#include <sndfile.h>

namespace audio {

AudioWriter::~AudioWriter() {
    close();
}

bool AudioWriter::open(const std::string& path, int rateHz, int sndfileFormat, std::string* error) {
    // Reusing a writer finishes the previous file first.
    close();
    SF_INFO info{};
    info.samplerate = rateHz;
    info.channels = 1;
    info.format = sndfileFormat;
    if (!sf_format_check(&info)) {
        if (error)
            *error = "unsupported recording format";
        return false;
    }
    m_file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!m_file) {
        if (error)
            *error = sf_strerror(nullptr);
        return false;
    }
    // Clears any failure left over from an earlier file.
    m_ok = true;
    m_error.clear();
    return true;
}

bool AudioWriter::write(std::span<const float> mono) {
    if (!m_file || !m_ok)
        return false;
    const auto count = static_cast<sf_count_t>(mono.size());
    // A short write marks the writer failed; later writes return false without touching the file,
    // so m_error keeps the first reason.
    if (sf_writef_float(m_file, mono.data(), count) != count) {
        m_ok = false;
        m_error = sf_strerror(m_file);
    }
    return m_ok;
}

bool AudioWriter::close(std::string* error) {
    // With no file open, the result of the last file is returned again.
    if (!m_file)
        return m_ok;
    // A failure to close is recorded only when nothing failed earlier, so an earlier write error
    // is the one reported.
    if (sf_close(m_file) != 0 && m_ok) {
        m_ok = false;
        m_error = "the recording could not be closed";
    }
    m_file = nullptr;
    if (!m_ok && error)
        *error = m_error;
    return m_ok;
}

} // namespace audio
