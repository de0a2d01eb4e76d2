#pragma once
// "Auto Update": the small modeless window in which an import lists what it
// finds, 10 lines, the oldest scrolling out at the top.
//
// Lives on the hosts' user-interface thread while one import runs.

#include "skorval/progress_lines.h"
#include "skorval/progress_sink.h"

#include <QDialog>

class QLabel;

namespace skorval {

class ProgressWindow : public QDialog, public ProgressSink {
public:
    explicit ProgressWindow(QWidget* parent = nullptr);

    void addLine(const std::string& line) override;
    QString text() const;

private:
    ProgressLines m_lines;
    QLabel* m_text = nullptr;
};

} // namespace skorval
