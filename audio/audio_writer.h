#pragma once
// Receiver audio written as a recording block by block through libsndfile,
// for recordings synthesised longer than is worth holding in memory (a
// 20-minute radiofax broadcast). Owned by one thread.

#include <span>
#include <string>

struct sf_private_tag;

namespace audio {

class AudioWriter {
public:
    AudioWriter() = default;
    ~AudioWriter();
    AudioWriter(const AudioWriter&) = delete;
    AudioWriter& operator=(const AudioWriter&) = delete;

    // One channel at rateHz in a libsndfile format word (see
    // sndfileFormatNamed). False with the reason in error when it cannot be
    // created.
    bool open(const std::string& path, int rateHz, int sndfileFormat, std::string* error);
    bool write(std::span<const float> mono);
    // False when anything failed to reach the file; error says why.
    bool close(std::string* error = nullptr);

private:
    sf_private_tag* m_file = nullptr;
    bool m_ok = true;
    std::string m_error;
};

} // namespace audio
