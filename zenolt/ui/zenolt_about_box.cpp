/*
 * A modal About dialog shows the product name, version and a web link that the desktop opens.
 * Every label and the button box are created with the dialog as parent, so they are deleted with
 * it. A grid puts a 48-pixel standard icon top-left, the column of text beside it, and an Ok
 * button spanning both columns below, wired to accept().
 */
#include "zenolt_about_box.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace zenolt {

namespace {
const QString kWebSite = QStringLiteral("https://kelmorth.example.org/");
} // namespace

ZenoltAboutBox::ZenoltAboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Zenolt"));
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));

    auto* text = new QVBoxLayout;
    text->addWidget(new QLabel(QStringLiteral("Zenolt for Windows"), this));
    text->addWidget(new QLabel(QStringLiteral("Kelmorth Satellite Tracking"), this));
    text->addWidget(
        new QLabel(QStringLiteral("Version %1").arg(QStringLiteral(KELMORTH_VERSION)), this));
    text->addWidget(
        new QLabel(QStringLiteral("Kelmorth Ground Stations, 12 Harbour Road, Kelmorth"), this));
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(kWebSite), this);
    link->setObjectName(QStringLiteral("webLink"));
    // Without this, clicking the link would only emit linkActivated and open nothing.
    link->setOpenExternalLinks(true);
    text->addWidget(link);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    grid->addLayout(text, 0, 1);
    grid->addWidget(buttons, 1, 0, 1, 2);
}

} // namespace zenolt
