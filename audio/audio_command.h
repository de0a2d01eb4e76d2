#pragma once
// Audio commands: a program run under /bin/sh whose standard output is signed
// 16-bit little-endian audio of one channel (an SDR program, a script playing a
// file, rxsim). The command gets its own process group, so that stopping it
// stops whatever it started too.

#include "audio_reader.h"

#include <QString>

#include <memory>
#include <sys/types.h>

namespace audio {

// Starts the command with its output on a pipe: *child and *fd (the pipe's
// reading end, close-on-exec) on success.
bool spawnAudioCommand(const QString& command, pid_t* child, int* fd);

// Collects the command's status; unless wait is set a command still running
// is asked to end (SIGTERM to its group), and made to after half a second.
// Sets *child to -1.
void reapAudioCommand(pid_t* child, bool wait);

// The command's audio as a reader that owns the command: the command is
// stopped when the reader goes. nullptr with the reason in why when it cannot
// start.
std::unique_ptr<AudioReader> openCommandAudio(const QString& command, int rateHz, QString* why);

} // namespace audio
