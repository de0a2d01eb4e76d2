/*
 * Runs a shell command with its standard output on a pipe, reads that pipe as raw mono audio, and
 * stops the command again. spawnAudioCommand launches /bin/sh -c in a new process group, and
 * reapAudioCommand collects or stops that group. openCommandAudio joins the two through
 * openRawAudio and returns a CommandAudioReader that forwards reads to the raw reader. When the
 * CommandAudioReader is destroyed it drops the raw reader, closes the pipe and stops the command,
 * in that order.
 */
#include "audio_command.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

// The process environment, handed unchanged to the spawned shell.
extern char** environ;

namespace audio {

namespace {

constexpr int kTerminateWaitMs = 500;

class CommandAudioReader : public AudioReader {
public:
    CommandAudioReader(std::unique_ptr<AudioReader> raw, pid_t child, int fd)
        : m_raw(std::move(raw)), m_child(child), m_fd(fd) {
        m_rateHz = m_raw->rateHz();
    }
    // The raw reader reading m_fd goes first. Closing the pipe before stopping the command means a
    // command still writing gets an error on write instead of blocking.
    ~CommandAudioReader() override {
        m_raw.reset();
        ::close(m_fd);
        reapAudioCommand(&m_child, false);
    }
    std::size_t read(std::span<float> mono, int timeoutMs) override {
        // After every read, the raw reader's end flag, error and frame count are copied into this
        // reader's own fields, so callers see them through the base class.
        const std::size_t n = m_raw->read(mono, timeoutMs);
        m_ended = m_raw->ended();
        m_error = m_raw->error();
        m_framesRead = m_raw->framesRead();
        return n;
    }

private:
    std::unique_ptr<AudioReader> m_raw;
    pid_t m_child;
    int m_fd;
};

} // namespace

bool spawnAudioCommand(const QString& command, pid_t* child, int* fd) {
    int fds[2];
    // Both ends are close-on-exec. The dup2 below gives the child a stdout copy without that flag,
    // so only stdout survives into the shell.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 makes the child the leader of a new group whose id is its pid, so kill(-pid) in
    // reapAudioCommand reaches everything the command starts.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    const QByteArray text = command.toLocal8Bit();
    char shell[] = "/bin/sh";
    char flag[] = "-c";
    char* argv[] = {shell, flag, const_cast<char*>(text.constData()), nullptr};
    pid_t started = -1;
    const int rc = posix_spawn(&started, shell, &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return false;
    }
    *child = started;
    *fd = fds[0];
    return true;
}

void reapAudioCommand(pid_t* child, bool wait) {
    if (*child <= 0)
        return;
    int status = 0;
    // A result of 0 means the child still runs; a child that has exited is already reaped by this
    // call.
    if (::waitpid(*child, &status, WNOHANG) == 0) {
        if (!wait) {
            ::kill(-*child, SIGTERM);
            // Polls every 10 ms, 50 times, giving the group its half-second grace period before
            // SIGKILL.
            for (int i = 0; i < kTerminateWaitMs / 10; ++i) {
                if (::waitpid(*child, &status, WNOHANG) != 0) {
                    *child = -1;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ::kill(-*child, SIGKILL);
        }
        ::waitpid(*child, &status, 0);
    }
    *child = -1;
}

std::unique_ptr<AudioReader> openCommandAudio(const QString& command, int rateHz, QString* why) {
    pid_t child = -1;
    int fd = -1;
    if (!spawnAudioCommand(command, &child, &fd)) {
        *why = QStringLiteral("The audio command cannot be started");
        return nullptr;
    }
    std::string error;
    // One channel at the caller's rate. On failure the pipe is closed before the command is
    // stopped, so a writing command cannot block.
    auto raw = openRawAudio(fd, rateHz, 1, &error);
    if (!raw) {
        ::close(fd);
        reapAudioCommand(&child, false);
        *why = QStringLiteral("The audio command cannot be used: %1")
                   .arg(QString::fromStdString(error));
        return nullptr;
    }
    return std::make_unique<CommandAudioReader>(std::move(raw), child, fd);
}

} // namespace audio
