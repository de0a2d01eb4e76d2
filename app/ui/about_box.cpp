/*
 * Shows a modal About dialog with an icon, fixed text lines, a version line, a link that opens in
 * the system browser, and one line whose text cycles through a fixed list. The dialog filters the
 * icon's mouse events itself. A press followed by a release inside the icon calls stepHiddenLine,
 * which advances an index kept between clicks and puts the next entry in the label.
 */
#include "about_box.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace app {

namespace {
const QString kWebSite = QStringLiteral("https://kelmorth.example.org/");
} // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Halvex"));
    m_icon = new QLabel(this);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    // The dialog watches the icon's events in its own eventFilter, so the icon needs no subclass.
    m_icon->installEventFilter(this);

    auto* text = new QVBoxLayout;
    text->addWidget(new QLabel(QStringLiteral("Halvex for Windows"), this));
    text->addWidget(new QLabel(QStringLiteral("Kelmorth Weather Satellite System"), this));
    text->addWidget(
        new QLabel(QStringLiteral("Version %1").arg(QStringLiteral(KELMORTH_VERSION)), this));
    m_hidden = new QLabel(this);
    text->addWidget(m_hidden);
    text->addWidget(
        new QLabel(QStringLiteral("Kelmorth Ground Stations, 12 Harbour Road, Kelmorth"), this));
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(kWebSite), this);
    link->setOpenExternalLinks(true);
    text->addWidget(link);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_icon, 0, 0, Qt::AlignTop);
    grid->addLayout(text, 0, 1);
    grid->addWidget(buttons, 1, 0, 1, 2);

    m_hiddenLines = {QStringLiteral("Pictures decoded line by line, as they arrive."),
                     QStringLiteral("With thanks to every station that kept listening."),
                     QStringLiteral("Clear skies.")};
}

QString AboutBox::hiddenLine() const {
    return m_hidden->text();
}

void AboutBox::stepHiddenLine() {
    // The index starts at -1, so the first step shows entry 0. With three lines it runs 0, 1, 2
    // and then wraps to 0 again.
    m_hiddenIndex = (m_hiddenIndex + 1) % static_cast<int>(m_hiddenLines.size());
    m_hidden->setText(m_hiddenLines[m_hiddenIndex]);
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_icon) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_pressedOnIcon = true;
            // The press is consumed and only remembered; the line changes on the release.
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* me = static_cast<QMouseEvent*>(event);
            // A release outside the icon's rectangle, or one without a press on the icon first,
            // only clears the flag.
            if (m_pressedOnIcon && m_icon->rect().contains(me->position().toPoint()))
                stepHiddenLine();
            m_pressedOnIcon = false;
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace app
