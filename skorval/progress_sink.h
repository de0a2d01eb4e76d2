#pragma once
// Where the element imports report what they find ("FOUND", check-digit errors),
// line by line. The "Auto Update" window implements it; the command line prints;
// the default ignores.

#include <string>

namespace skorval {

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // One line of text, ending in "\n" as the imports write it.
    virtual void addLine(const std::string& line) = 0;
};

class NullProgress final : public ProgressSink {
public:
    void addLine(const std::string&) override {}
};

} // namespace skorval
