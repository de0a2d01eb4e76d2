#pragma once
// The polar decoding core over a recorded sample stream in memory, for
// halvex-tool and the tests. Time is stream time: each block of 600 samples
// advances the clock by 125 ms from the start time, so a delay or a picture
// start falls where it would have fallen on the air. The stream ends at its last
// whole block. Owned by one thread.

#include "polar_environment.h"

#include "receiver/sample_source.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace polar {

class StreamEnvironment : public PolarEnvironment {
public:
    StreamEnvironment(std::span<const std::uint8_t> samples, long long startMs = 0)
        : m_samples(samples), m_startMs(startMs) {}
    // A stream read as it goes (a recording being demodulated); it ends at the
    // first block it cannot fill.
    StreamEnvironment(receiver::SampleSource& source, long long startMs = 0)
        : m_source(&source), m_startMs(startMs) {}

    bool running() override { return !m_ended && !m_stopped; }
    bool readBlock(std::span<std::uint8_t> block) override;
    void afterBlock() override {
        if (onBlock)
            onBlock();
    }
    void purgeInput() override { ++m_purges; }
    void sendCommand(std::uint8_t byte) override { m_commands.push_back(byte); }
    receiver::InterfaceType interfaceType() const override { return type; }
    bool levelControl() const override { return levelControlOn; }
    void setReceiverLevel(const PolarParameters& p) override { levelNames.push_back(p.levelName); }
    long long nowMs() override;
    bool onSatelliteClock() const override { return m_source && m_source->onSatelliteClock(); }
    void lineStored(int slot) override {
        if (onLine)
            onLine(slot);
    }

    // Ends the run, as the window's stop does.
    void stop() { m_stopped = true; }
    std::size_t position() const { return m_position; }
    const std::vector<std::uint8_t>& commands() const { return m_commands; }
    int purges() const { return m_purges; }

    receiver::InterfaceType type = receiver::InterfaceType::A;
    bool levelControlOn = false;
    std::vector<QString> levelNames;
    // Called after every block (the window's poll) and after every published
    // line.
    std::function<void()> onBlock;
    std::function<void(int slot)> onLine;

private:
    std::span<const std::uint8_t> m_samples;
    receiver::SampleSource* m_source = nullptr;
    long long m_startMs;
    std::size_t m_position = 0;
    bool m_ended = false;
    bool m_stopped = false;
    int m_purges = 0;
    std::vector<std::uint8_t> m_commands;
};

} // namespace polar
