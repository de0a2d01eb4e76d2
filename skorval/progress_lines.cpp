/*
 * Keeps the latest ten lines; add strips trailing CR/LF and drops the oldest line when full, and
 * text joins them.
 */
#include "progress_lines.h"

namespace skorval {

void ProgressLines::add(std::string line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (m_lines.size() == kLineCount)
        m_lines.pop_front();
    m_lines.push_back(std::move(line));
}

std::string ProgressLines::text() const {
    std::string all;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (i > 0)
            all += '\n';
        all += m_lines[i];
    }
    return all;
}

} // namespace skorval
