/*
 * Runs a modeless dialog that edits one view's 256-entry colour table. A level is picked with the
 * intensity bar, a histogram click or the colour bar; the red, green and blue bars then recolour
 * that level, either as a new transition or as a block, depending on the radio buttons. Each edit
 * goes straight into the view's table and is applied at once. Cancel passes the table taken at
 * construction to copyTable, while OK keeps the edits and remembers the mode for the next dialog.
 */
#include "set_colours_dialog.h"

#include "colour_bar.h"
#include "hist_box.h"
#include "imaging/image_document_ops.h"
#include "imaging/imaging_settings.h"
#include "imaging/meteosat_calibration.h"
#include "view_colours.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace imaging {

namespace {

// Shared by every dialog and written only by accept, so a cancelled dialog never changes the mode
// the next one opens with.
EditMode g_lastMode = EditMode::Transition;

// Every level bar covers 0..255, moving 1 per arrow and 10 per page.
QScrollBar* levelBar(QWidget* parent) {
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setRange(0, 255);
    bar->setSingleStep(1);
    bar->setPageStep(10);
    bar->setMinimumWidth(256);
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
}

QString levelLabel(const char* name, int value) {
    // The value is right-aligned in three characters, for example "I=  7", so labels keep their
    // width.
    return QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(value, 3);
}

} // namespace

EditMode SetColoursDialog::lastMode() {
    return g_lastMode;
}

SetColoursDialog::SetColoursDialog(ViewColours& colours, ImageDocumentOps& ops,
                                   const QString& documentTitle, QWidget* parent)
    : QDialog(parent), m_colours(colours), m_ops(ops), m_saved(colours.table()) {
    setWindowTitle(QStringLiteral("Set Colours : ") + documentTitle);
    setModal(false);
    m_calibrated = ops.HasTemperatureCalibration();
    if (m_calibrated) {
        for (int i = 0; i < 256; ++i)
            m_temperatures[static_cast<std::size_t>(i)] = ops.GetTemperature(i);
    } else {
        m_temperatures.fill(kNoTemperature);
    }

    m_intensity = levelBar(this);
    m_red = levelBar(this);
    m_green = levelBar(this);
    m_blue = levelBar(this);
    m_intensityText = new QLabel(this);
    m_redText = new QLabel(this);
    m_greenText = new QLabel(this);
    m_blueText = new QLabel(this);
    m_temperatureText = new QLabel(this);
    for (QLabel* l : {m_intensityText, m_redText, m_greenText, m_blueText, m_temperatureText})
        l->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("T=-888\u00B0FF")));
    m_hist = new CHistBox(this);
    m_bar = new CColourBar(
        colours.table(), [this] { return mode(); }, this);
    m_transitionMode =
        new QRadioButton(QStringLiteral("Changing colour  : Makes new transition"), this);
    m_blockMode = new QRadioButton(QStringLiteral("Sets colour of block"), this);
    auto* autoSet = new QPushButton(QStringLiteral("Auto Set"), this);
    auto* setGreyButton = new QPushButton(QStringLiteral("Set Grey"), this);
    m_clear = new QPushButton(QStringLiteral("Clear"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(m_intensity, 0, 0);
    grid->addWidget(m_intensityText, 0, 1);
    grid->addWidget(m_red, 1, 0);
    grid->addWidget(m_redText, 1, 1);
    grid->addWidget(m_green, 2, 0);
    grid->addWidget(m_greenText, 2, 1);
    grid->addWidget(m_blue, 3, 0);
    grid->addWidget(m_blueText, 3, 1);
    grid->addWidget(m_temperatureText, 4, 1);
    grid->addWidget(m_hist, 5, 0, 1, 2);
    grid->addWidget(m_bar, 6, 0, 1, 2);
    grid->addWidget(m_transitionMode, 7, 0, 1, 2);
    grid->addWidget(m_blockMode, 8, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {autoSet, setGreyButton, m_clear, ok, cancel})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    setMode(g_lastMode);
    connect(m_intensity, &QScrollBar::valueChanged, this, &SetColoursDialog::setLevel);
    // Any of the three bars sends all three current values, so moving one keeps the other two
    // components of the level.
    auto colourBarChanged = [this] {
        setColour(m_red->value(), m_green->value(), m_blue->value());
    };
    for (QScrollBar* b : {m_red, m_green, m_blue})
        connect(b, &QScrollBar::valueChanged, this, colourBarChanged);
    connect(m_hist, &CHistBox::levelClicked, this, &SetColoursDialog::setLevel);
    connect(m_bar, &CColourBar::levelChosen, this, &SetColoursDialog::setLevel);
    connect(m_bar, &CColourBar::tableEdited, this, &SetColoursDialog::colourBarMoved);
    connect(autoSet, &QPushButton::clicked, this, [this] { m_colours.autoSet(); });
    connect(setGreyButton, &QPushButton::clicked, this, &SetColoursDialog::setGrey);
    connect(m_clear, &QPushButton::clicked, this, &SetColoursDialog::clearTransition);
    connect(ok, &QPushButton::clicked, this, &SetColoursDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &SetColoursDialog::reject);

    refreshHistogram();
    // The histogram and the current level are filled in before the dialog is first shown.
    showLevel();
}

EditMode SetColoursDialog::mode() const {
    return m_blockMode->isChecked() ? EditMode::Block : EditMode::Transition;
}

void SetColoursDialog::setMode(EditMode mode) {
    (mode == EditMode::Block ? m_blockMode : m_transitionMode)->setChecked(true);
}

void SetColoursDialog::setLevel(int level) {
    // Levels from any source are clamped to 0..255 before indexing the table and temperature
    // array.
    m_level = std::clamp(level, 0, 255);
    showLevel();
}

void SetColoursDialog::setColour(int red, int green, int blue) {
    // Edits the table at the current level in the chosen mode, then applies it to the view
    // straight away.
    setLevelColour(m_colours.table(), m_level, {red, green, blue}, mode());
    m_colours.apply(true);
}

void SetColoursDialog::colourBarMoved() {
    m_colours.apply(true);
}

void SetColoursDialog::showLevel() {
    const ColourEntry& e = m_colours.table()[m_level];
    {
        // Without these blockers, setting the bars would fire valueChanged, which would call
        // setLevel and setColour again and write the shown colour back into the table.
        const QSignalBlocker b0(m_intensity);
        const QSignalBlocker b1(m_red);
        const QSignalBlocker b2(m_green);
        const QSignalBlocker b3(m_blue);
        m_intensity->setValue(m_level);
        m_red->setValue(e.red);
        m_green->setValue(e.green);
        m_blue->setValue(e.blue);
    }
    m_intensityText->setText(levelText());
    m_redText->setText(levelLabel("R", e.red));
    m_greenText->setText(levelLabel("G", e.green));
    m_blueText->setText(levelLabel("B", e.blue));
    m_temperatureText->setText(temperatureText());
    // Clear is enabled only where canClearTransition allows it for the current level.
    m_clear->setEnabled(clearEnabled());
    m_bar->setLevel(m_level);
}

QString SetColoursDialog::levelText() const {
    return levelLabel("I", m_level);
}

QString SetColoursDialog::temperatureText() const {
    const int t = m_temperatures[static_cast<std::size_t>(m_level)];
    // Any value at or above the sentinel counts as uncalibrated.
    if (t >= kNoTemperature)
        return QStringLiteral("T=????");
    return QStringLiteral("T=%1%2%3")
        .arg(t)
        .arg(QChar(0xB0))
        .arg(imagingSettings().tempsDegF ? QLatin1Char('F') : QLatin1Char('C'));
}

bool SetColoursDialog::clearEnabled() const {
    return canClearTransition(m_colours.table(), m_level);
}

void SetColoursDialog::refresh() {
    // Re-reads the current level from the table and repaints the colour bar after changes made
    // outside the dialog.
    showLevel();
    m_bar->update();
}

void SetColoursDialog::refreshHistogram() {
    // The histogram and pixel count go together; a null histogram is shown as empty.
    m_hist->setHistogram(m_ops.GetHistogram(), m_ops.GetPixelCount());
}

void SetColoursDialog::clearTransition() {
    imaging::clearTransition(m_colours.table(), m_level);
    m_colours.apply(true);
}

void SetColoursDialog::setGrey() {
    // Set Grey resets the whole table, not only the current level, and applies it at once.
    m_colours.table().reset();
    m_colours.apply(true);
}

void SetColoursDialog::accept() {
    g_lastMode = mode();
    QDialog::accept();
    close();
}

void SetColoursDialog::reject() {
    // The saved table goes back before the dialog hides, so the view drops every edit made since
    // it opened, including Auto Set and Set Grey.
    m_colours.copyTable(m_saved);
    QDialog::reject();
    close();
}

} // namespace imaging
