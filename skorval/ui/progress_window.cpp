/*
 * Shows an import's progress in a fixed-size, modeless window. Each addLine goes into
 * ProgressLines first, and the label then shows that object's whole joined text.
 */
#include "progress_window.h"

#include <QFontDatabase>
#include <QLabel>
#include <QVBoxLayout>

namespace skorval {

ProgressWindow::ProgressWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Auto Update"));
    setModal(false);
    m_text = new QLabel(this);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    const QFontMetrics metrics(m_text->font());
    // The label is 40 widths of the fixed font's 'M' across and one line spacing per kLineCount
    // line down, plus 4 pixels, so the window never resizes as lines arrive.
    m_text->setFixedSize(metrics.horizontalAdvance(QLatin1Char('M')) * 40,
                         metrics.lineSpacing() * int(ProgressLines::kLineCount) + 4);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ProgressWindow::addLine(const std::string& line) {
    m_lines.add(line);
    // The label is rebuilt from m_lines on every call, so a line that has scrolled out leaves the
    // label too.
    m_text->setText(QString::fromLatin1(m_lines.text().c_str()));
    // The import runs on this thread; the line shows now, not when it ends.
    m_text->repaint();
}

QString ProgressWindow::text() const {
    return m_text->text();
}

} // namespace skorval
