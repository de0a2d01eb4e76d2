#pragma once
// A receiver interface on the far side of a pseudo-terminal: it streams samples,
// records the command bytes it is sent and answers the identification request.

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeInterface {
public:
    struct Options {
        std::string reply = "KX72.9 ";
        // Bytes per second of the sample stream; 0 streams nothing.
        int bytesPerSecond = 4800;
        // Sample i of the stream.
        std::function<std::uint8_t(long long)> sample = [](long long) { return 100; };
    };

    explicit FakeInterface(Options options);
    ~FakeInterface();

    QString devicePath() const { return m_slavePath; }
    std::vector<std::uint8_t> commands() const;
    int resetRequests() const;
    // The device disappears: the far end closes.
    void unplug();

private:
    void run();

    Options m_options;
    int m_master = -1;
    int m_slaveKeeper = -1;
    QString m_slavePath;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<std::uint8_t> m_commands;
    std::thread m_thread;
};
