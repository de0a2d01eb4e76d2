#pragma once
// The text of the "Auto Update" window: 10 lines filled from the top; once all
// are used, each new line pushes the oldest out at the top.

#include <deque>
#include <string>

namespace skorval {

class ProgressLines {
public:
    static constexpr std::size_t kLineCount = 10;

    // Takes one message; its trailing line end is dropped.
    void add(std::string line);
    const std::deque<std::string>& lines() const { return m_lines; }
    // The lines joined with "\n".
    std::string text() const;

private:
    std::deque<std::string> m_lines;
};

} // namespace skorval
