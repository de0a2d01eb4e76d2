#pragma once
// A broadcast whose picture lines are drawn when they are first heard. Drawing an
// Earth picture takes a good part of a second (and much longer in a checked
// build); drawn all at once when a picture starts, it would stall the simulated
// interface's stream. Drawn a line at a time, the work spreads over the
// picture's own broadcast time, and parts nobody listens to are never drawn.
//
// Thread: owned by one thread (the programme's).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace synth {

class LazySignal {
public:
    using LineRenderer = std::function<void(int line, std::span<std::uint8_t> samples)>;

    // samples: the whole signal, with the lines still to be drawn in place (any
    // value); `lines` lines of lineSamples each start at firstSample and are drawn
    // by render when first read.
    LazySignal(std::shared_ptr<std::vector<std::uint8_t>> samples, std::size_t firstSample,
               std::size_t lineSamples, int lines, LineRenderer render);
    // A signal with nothing left to draw.
    explicit LazySignal(std::shared_ptr<std::vector<std::uint8_t>> samples);

    std::size_t size() const { return m_samples->size(); }
    bool empty() const { return m_samples->empty(); }
    std::uint8_t at(std::size_t index);

private:
    std::shared_ptr<std::vector<std::uint8_t>> m_samples;
    std::size_t m_firstSample = 0;
    std::size_t m_lineSamples = 0;
    std::vector<bool> m_drawn;
    LineRenderer m_render;
};

} // namespace synth
