/*
 * Wraps a shared sample buffer whose picture lines are rendered on demand: the constructor works
 * out how many whole lines fit and marks each undrawn, and at() calls the renderer the first time
 * any sample of a line is read, then returns the sample.
 */
#include "lazy_signal.h"

#include <algorithm>

namespace synth {

LazySignal::LazySignal(std::shared_ptr<std::vector<std::uint8_t>> samples, std::size_t firstSample,
                       std::size_t lineSamples, int lines, LineRenderer render)
    : m_samples(std::move(samples)), m_firstSample(firstSample), m_lineSamples(lineSamples),
      m_render(std::move(render)) {
    // A null buffer becomes an empty one, so size() and at() always have a vector.
    if (!m_samples)
        m_samples = std::make_shared<std::vector<std::uint8_t>>();
    // Only whole lines inside the signal are drawn.
    const std::size_t size = m_samples->size();
    std::size_t fit = 0;
    // Example: 10000 samples, first 1000, 2000 per line gives 4 lines at most. Negative lines,
    // zero line length or no renderer give none.
    if (m_lineSamples > 0 && m_firstSample < size && m_render)
        fit = std::min<std::size_t>(static_cast<std::size_t>(std::max(lines, 0)),
                                    (size - m_firstSample) / m_lineSamples);
    m_drawn.assign(fit, false);
}

LazySignal::LazySignal(std::shared_ptr<std::vector<std::uint8_t>> samples)
    : LazySignal(std::move(samples), 0, 0, 0, {}) {}

std::uint8_t LazySignal::at(std::size_t index) {
    std::vector<std::uint8_t>& s = *m_samples;
    if (index >= s.size())
        return 0;
    // An empty m_drawn also prevents dividing by a zero line length.
    if (index >= m_firstSample && !m_drawn.empty()) {
        const std::size_t line = (index - m_firstSample) / m_lineSamples;
        // Samples past the last whole line are returned as they stand.
        if (line < m_drawn.size() && !m_drawn[line]) {
            m_render(static_cast<int>(line),
                     std::span(s.data() + m_firstSample + line * m_lineSamples, m_lineSamples));
            m_drawn[line] = true;
        }
    }
    return s[index];
}

} // namespace synth
