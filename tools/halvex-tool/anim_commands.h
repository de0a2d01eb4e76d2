#pragma once
// An animation sequence written as an animated GIF, as `halvex-tool animate`
// writes it; the station web site shows its latest animation the same way.

#include <QString>

#include <optional>

namespace tool {

struct SequenceGif {
    int frames = 0;  // written
    int missing = 0; // frame files the sequence names but the disk lacks
    unsigned delayMs = 0;
};

// The sequence in anmPath, oldest frame first, in the palette file given (else
// the sequence's own palette, else grey), each frame shown delayMs (the
// sequence's own delay when 0). gifPath is replaced only once the whole file
// is written. A missing frame is skipped and named on standard error after
// "halvex-tool command:". Nothing, with the reason in error, when the sequence
// or the palette cannot be read or the file cannot be written.
std::optional<SequenceGif> writeSequenceGif(const char* command, const QString& anmPath,
                                            const QString& gifPath, const QString& palette,
                                            unsigned delayMs, QString* error);

} // namespace tool
