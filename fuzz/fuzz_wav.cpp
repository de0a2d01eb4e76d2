// Hostile recordings, read and demodulated as rxsim, halvex-tool and the
// reception windows do. The bytes are handed over as an anonymous file, since
// recordings are opened by name.

#include "audio/demodulated_stream.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = memfd_create("recording", 0);
    if (fd < 0)
        return 0;
    if (::write(fd, data, size) == static_cast<ssize_t>(size)) {
        std::string error;
        auto reader = audio::openRecording("/proc/self/fd/" + std::to_string(fd), &error);
        if (reader) {
            audio::DemodulatedStream stream(std::move(reader));
            std::vector<std::uint8_t> block(4800);
            while (stream.read(block) == block.size()) {
            }
        }
    }
    ::close(fd);
    return 0;
}
