#pragma once
// Sound cards as audio inputs, through Qt Multimedia: the list the Reception
// Options offer, and the capture that a SoundCardDevice reads. The capture runs
// on a thread of its own with an event loop (the audio backend delivers its
// blocks there); the reader hands them to the reception worker's thread.

#include "audio_devices.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace audio {

struct SoundCardInfo {
    QByteArray id;
    QString description;
};

// The audio inputs present now; empty when the machine has none.
std::vector<SoundCardInfo> soundCards();

// Opens the input with that id (empty: the system's default input) at its
// preferred format, or the nearest to 48000 Hz mono 16-bit it takes.
SoundCardOpener soundCardOpener(QByteArray id);

} // namespace audio
