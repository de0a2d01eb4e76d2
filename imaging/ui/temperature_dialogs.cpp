/*
 * Builds the temperature windows and dialogs and checks what is typed into them. Each number field
 * goes through takeRangedInt, which accepts a value only inside its range and otherwise shows the
 * range message and puts the focus back. A dialog stores nothing until all of its fields pass.
 * Temperatures are shown and typed in °C or °F through dialogDegrees, and celsiusFromDialog turns
 * them back to Celsius before they are stored. The Slice window opens SliceOptionsDialog modally
 * from Setup and signals only when Slice was chosen there, while the stepped dialog hands its
 * Setup on through setupRequested.
 */
#include "temperature_dialogs.h"

#include "platform/ui/framework_messages.h"
#include "platform/ui/message_box.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The size is fixed so the grid cell can't stretch the box; sizeHint reports the same 24 x 24.
CSliceKeyBox::CSliceKeyBox(QWidget* parent) : QWidget(parent) {
    setFixedSize(24, 24);
}

// The colour is stored even when empty is true; it just isn't drawn until the box is set
// non-empty.
void CSliceKeyBox::setColour(QColor colour, bool empty) {
    m_colour = colour;
    m_empty = empty;
    update();
}

void CSliceKeyBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Shrinking the rect by one pixel on the right and bottom keeps the one-pixel outline from
    // drawRect inside the widget.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    // An empty slice shows a black diagonal cross-hatch over white instead of its colour.
    if (m_empty) {
        painter.fillRect(r, Qt::white);
        painter.fillRect(r, QBrush(Qt::black, Qt::DiagCrossPattern));
    } else {
        painter.fillRect(r, m_colour);
    }
    painter.setPen(Qt::black);
    painter.drawRect(r);
}

namespace imaging {

namespace {

// A first-slice bound below this value gets a blank label.
constexpr int kLowestLabel = -100;

// The edit has no parent here; the layout it is added to gives it one.
QLineEdit* numberEdit(int value) {
    auto* edit = new QLineEdit(QString::number(value));
    edit->setMaximumWidth(60);
    return edit;
}

QString degreeUnit(bool fahrenheit) {
    return fahrenheit ? QStringLiteral("\u00B0F") : QStringLiteral("\u00B0C");
}

} // namespace

// Example: " 42 " with range 0 to 255 is trimmed, read as 42 and stored. Input such as "abc", an
// empty edit or 300 leaves value untouched, fills the range message with low and high, and selects
// the edit's text so it can be typed over. Callers chain calls with ||, so checking stops at the
// first refused edit.
bool takeRangedInt(QWidget* dialog, QLineEdit* edit, int low, int high, int& value) {
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    if (ok && v >= low && v <= high) {
        value = v;
        return true;
    }
    platform::MessageBoxOptions options;
    options.args = {QString::number(low), QString::number(high)};
    platform::showMessage(dialog, platform::frameworkMessages(), platform::fwmsg::kNumberRange,
                          options);
    edit->setFocus();
    edit->selectAll();
    return false;
}

// --- the Slice window ----------------------------------------------------------------

SliceWindow::SliceWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Slice"));
    setModal(false);
    // Row 0 holds only the unit label above the label column; slice s sits on row s + 1, with its
    // box in column 0 and its bound in column 1.
    auto* grid = new QGridLayout;
    m_unit = new QLabel(QStringLiteral("\u00B0C"), this);
    grid->addWidget(m_unit, 0, 1);
    for (int s = 0; s < kSlices; ++s) {
        m_boxes[static_cast<std::size_t>(s)] = new CSliceKeyBox(this);
        m_labels[static_cast<std::size_t>(s)] = new QLabel(this);
        m_labels[static_cast<std::size_t>(s)]->setMinimumWidth(40);
        grid->addWidget(m_boxes[static_cast<std::size_t>(s)], s + 1, 0);
        grid->addWidget(m_labels[static_cast<std::size_t>(s)], s + 1, 1);
    }
    auto* setupButton = new QPushButton(QStringLiteral("Setup"), this);
    auto* closeButton = new QPushButton(QStringLiteral("Close"), this);
    connect(setupButton, &QPushButton::clicked, this, &SliceWindow::setup);
    // Close only hides the window, so its boxes and labels survive for the next setKey.
    connect(closeButton, &QPushButton::clicked, this, &QWidget::hide);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(setupButton);
    layout->addWidget(closeButton);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void SliceWindow::setKey(const SliceKey& key, const CColourTable& table, bool fahrenheit) {
    // The unit is kept for the options dialog that Setup opens.
    m_fahrenheit = fahrenheit;
    m_unit->setText(fahrenheit ? QStringLiteral("\u00B0F") : QStringLiteral("\u00B0C"));
    for (int s = 0; s < kSlices; ++s) {
        const int level = key.keyLevel[static_cast<std::size_t>(s)];
        // A negative key level marks a slice with no level in it. The max with 0 keeps the table
        // index valid, and the box is then drawn empty, so that colour is never seen.
        const ColourEntry& e = table[std::max(level, 0)];
        m_boxes[static_cast<std::size_t>(s)]->setColour(QColor(e.red, e.green, e.blue), level < 0);
        // Each bound is printed as given, three wide with a plus sign: 20 becomes " 20+" and -5
        // becomes " -5+". Only slice 0 is left blank, and only when its bound is under
        // kLowestLabel.
        const int bound = key.bounds[static_cast<std::size_t>(s)];
        m_labels[static_cast<std::size_t>(s)]->setText(
            s == 0 && bound < kLowestLabel ? QString() : QString::asprintf("%3d+", bound));
    }
}

QString SliceWindow::label(int slice) const {
    // An out-of-range slice number is clamped to the first or last label instead of indexing past
    // the array.
    return m_labels[static_cast<std::size_t>(std::clamp(slice, 0, kSlices - 1))]->text();
}

void SliceWindow::setup() {
    // Runs modally; sliceRequested goes out only when the dialog was left with Slice, not with OK
    // or Cancel.
    SliceOptionsDialog dialog(m_fahrenheit, this);
    dialog.exec();
    if (dialog.sliceChosen())
        emit sliceRequested();
}

// --- Temperature Slice Options ------------------------------------------------------

SliceOptionsDialog::SliceOptionsDialog(bool fahrenheit, QWidget* parent)
    : QDialog(parent), m_fahrenheit(fahrenheit) {
    setWindowTitle(QStringLiteral("Temperature Slice Options"));
    // The controls start from the shared settings, and nothing is written back until store
    // succeeds.
    const SliceSettings& s = sliceSettings();
    m_standard = new QRadioButton(QStringLiteral("Standard"));
    m_user = new QRadioButton(QStringLiteral("User"));
    (s.userRange ? m_user : m_standard)->setChecked(true);
    m_min = numberEdit(dialogDegrees(s.minC, fahrenheit));
    m_max = numberEdit(dialogDegrees(s.maxC, fahrenheit));
    m_auto = new QCheckBox(QStringLiteral("Auto Range"));
    m_auto->setChecked(s.autoRange);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Min :"), m_min);
    form->addRow(QStringLiteral("Max :"), m_max);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton* slice = buttons->addButton(QStringLiteral("Slice"), QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &SliceOptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Slice stores as OK does, but it also sets the flag that makes SliceWindow::setup emit
    // sliceRequested. It calls QDialog::accept directly, because the override would run store a
    // second time.
    connect(slice, &QPushButton::clicked, this, [this] {
        if (!store())
            return;
        m_slice = true;
        QDialog::accept();
    });
    // Any of the three toggles can change whether the range edits are editable.
    for (QAbstractButton* b :
         {static_cast<QAbstractButton*>(m_standard), static_cast<QAbstractButton*>(m_user),
          static_cast<QAbstractButton*>(m_auto)})
        connect(b, &QAbstractButton::toggled, this, &SliceOptionsDialog::updateEnabled);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_standard);
    layout->addWidget(m_user);
    layout->addLayout(form);
    layout->addWidget(m_auto);
    layout->addWidget(buttons);
    updateEnabled();
}

void SliceOptionsDialog::updateEnabled() {
    // Min and Max can be typed in only with User chosen and Auto Range off, but store still reads
    // and checks the disabled edits.
    const bool editable = m_user->isChecked() && !m_auto->isChecked();
    m_min->setEnabled(editable);
    m_max->setEnabled(editable);
}

bool SliceOptionsDialog::store() {
    int minShown = 0;
    int maxShown = 0;
    // Both edits are checked in the shown unit, Min against -100 to 100 and Max against -100 to
    // 125, before any setting is touched, so a refused value leaves sliceSettings as it was.
    if (!takeRangedInt(this, m_min, -100, 100, minShown) ||
        !takeRangedInt(this, m_max, -100, 125, maxShown))
        return false;
    SliceSettings& s = sliceSettings();
    s.userRange = m_user->isChecked();
    s.autoRange = m_auto->isChecked();
    // Stored in Celsius whatever unit the dialog shows.
    s.minC = celsiusFromDialog(minShown, m_fahrenheit);
    s.maxC = celsiusFromDialog(maxShown, m_fahrenheit);
    applySliceRangeLimits(s);
    return true;
}

// OK closes the dialog only when store succeeds; otherwise it stays open on the refused edit.
void SliceOptionsDialog::accept() {
    if (store())
        QDialog::accept();
}

// --- Meteosat Temperature Calibration -----------------------------------------------

MeteosatCalibrationDialog::MeteosatCalibrationDialog(const Points& points, int value,
                                                     bool fahrenheit, QWidget* parent)
    : QDialog(parent), m_points(points), m_value(value & 0xFF), m_fahrenheit(fahrenheit) {
    // m_value was cut to its low 8 bits in the initialiser, so a value of 300 becomes 44 and the
    // Value fields show only 0 to 255.
    setWindowTitle(QStringLiteral("Meteosat Temperature Calibration"));
    m_lowRadio = new QRadioButton(QStringLiteral("Low Point"));
    m_highRadio = new QRadioButton(QStringLiteral("High Point"));
    m_lowTemp = numberEdit(dialogDegrees(points.lowTemp, fahrenheit));
    m_highTemp = numberEdit(dialogDegrees(points.highTemp, fahrenheit));
    m_lowValue = numberEdit(points.lowValue);
    m_highValue = numberEdit(points.highValue);
    auto* grid = new QGridLayout;
    grid->addWidget(m_lowRadio, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Temp")), 0, 1);
    grid->addWidget(m_lowTemp, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Value")), 0, 3);
    grid->addWidget(m_lowValue, 0, 4);
    grid->addWidget(m_highRadio, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Temp")), 1, 1);
    grid->addWidget(m_highTemp, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Value")), 1, 3);
    grid->addWidget(m_highValue, 1, 4);
    grid->addWidget(new QLabel(degreeUnit(fahrenheit)), 0, 5);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &MeteosatCalibrationDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // Warm pixels (low values) move the high point, cold ones the low point.
    select(m_value < 151);
    // The radio buttons react to clicked, not toggled, so the setChecked inside select doesn't
    // call select again.
    connect(m_lowRadio, &QRadioButton::clicked, this, [this] { select(false); });
    connect(m_highRadio, &QRadioButton::clicked, this, [this] { select(true); });
}

// The chosen point's Value field takes the cursor's pixel value, and the other point's field goes
// back to its saved value, so switching points moves the cursor value instead of copying it to
// both. The chosen point's Temp edit gets the focus, and neither Temp field is changed.
void MeteosatCalibrationDialog::select(bool high) {
    (high ? m_highRadio : m_lowRadio)->setChecked(true);
    if (high) {
        m_highValue->setText(QString::number(m_value));
        m_lowValue->setText(QString::number(m_points.lowValue));
        m_highTemp->setFocus();
    } else {
        m_lowValue->setText(QString::number(m_value));
        m_highValue->setText(QString::number(m_points.highValue));
        m_lowTemp->setFocus();
    }
}

bool MeteosatCalibrationDialog::highSelected() const {
    return m_highRadio->isChecked();
}

void MeteosatCalibrationDialog::accept() {
    int lowTemp = 0;
    int lowValue = 0;
    int highTemp = 0;
    int highValue = 0;
    // The temperatures are typed in the display unit, so the −100 to 120 °C
    // range is checked in that unit: the default cold point (−100 °C, shown as
    // −148 °F) must be accepted as it stands.
    const int minTemp = dialogDegrees(-100, m_fahrenheit);
    const int maxTemp = dialogDegrees(120, m_fahrenheit);
    // The four edits are checked in screen order, and the first refused one keeps the dialog open;
    // m_points changes only when all of them pass.
    if (!takeRangedInt(this, m_lowTemp, minTemp, maxTemp, lowTemp) ||
        !takeRangedInt(this, m_lowValue, 0, 255, lowValue) ||
        !takeRangedInt(this, m_highTemp, minTemp, maxTemp, highTemp) ||
        !takeRangedInt(this, m_highValue, 0, 255, highValue))
        return;
    // The points are kept in Celsius, as points() returns them, whatever unit was typed.
    m_points = {celsiusFromDialog(lowTemp, m_fahrenheit), lowValue,
                celsiusFromDialog(highTemp, m_fahrenheit), highValue};
    QDialog::accept();
}

// --- the animation's stepped slice --------------------------------------------------

SteppedSliceDialog::SteppedSliceDialog(int minC, int maxC, int steps, bool fahrenheit,
                                       QWidget* parent)
    : QDialog(parent), m_steps(std::clamp(steps, 1, kMaxSliceSteps)) {
    setWindowTitle(QStringLiteral("Slice"));
    setModal(false);
    auto* grid = new QGridLayout;
    // m_steps was clamped to 1 to kMaxSliceSteps in the initialiser, so this loop never writes
    // past m_labels.
    for (int b = 0; b < m_steps; ++b) {
        auto* box = new CSliceKeyBox(this);
        const SliceColour c = stepColour(m_steps, b);
        box->setColour(QColor(c.red, c.green, c.blue), false);
        // Each label shows the step's range from stepRange, converted to the display unit, as "low
        // - high".
        const auto [low, high] = stepRange(minC, maxC, m_steps, b);
        m_labels[static_cast<std::size_t>(b)] =
            new QLabel(QStringLiteral("%1 - %2")
                           .arg(dialogDegrees(low, fahrenheit))
                           .arg(dialogDegrees(high, fahrenheit)),
                       this);
        grid->addWidget(box, b, 0);
        grid->addWidget(m_labels[static_cast<std::size_t>(b)], b, 1);
    }
    auto* setup = new QPushButton(QStringLiteral("Setup..."), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Setup only emits setupRequested; this dialog opens no options itself.
    connect(setup, &QPushButton::clicked, this, &SteppedSliceDialog::setupRequested);
    // Cancel hides the key instead of closing it and reports that the steps are off.
    connect(cancel, &QPushButton::clicked, this, [this] {
        hide();
        emit sliceOff();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(setup);
    layout->addWidget(cancel);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString SteppedSliceDialog::label(int step) const {
    // Steps at or beyond m_steps have no label, so they and negative numbers give an empty string.
    if (step < 0 || step >= m_steps)
        return {};
    return m_labels[static_cast<std::size_t>(step)]->text();
}

SteppedSliceOptionsDialog::SteppedSliceOptionsDialog(int minC, int maxC, int steps, bool fahrenheit,
                                                     QWidget* parent)
    : QDialog(parent), m_fahrenheit(fahrenheit) {
    setWindowTitle(QStringLiteral("Temperature Slice Options"));
    m_min = numberEdit(dialogDegrees(minC, fahrenheit));
    m_max = numberEdit(dialogDegrees(maxC, fahrenheit));
    // The steps field starts from the clamped count, so a count out of range shows as the nearest
    // allowed one.
    m_steps = numberEdit(std::clamp(steps, 1, kMaxSliceSteps));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Min Temp :"), m_min);
    form->addRow(QStringLiteral("Max Temp :"), m_max);
    form->addRow(QStringLiteral("Steps :"), m_steps);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &SteppedSliceOptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void SteppedSliceOptionsDialog::accept() {
    int minShown = 0;
    int maxShown = 0;
    int steps = 1;
    // All three fields must pass before anything is stored. The temperatures are checked in the
    // display unit, and the steps against 1 to kMaxSliceSteps.
    if (!takeRangedInt(this, m_min, -100, 100, minShown) ||
        !takeRangedInt(this, m_max, -100, 100, maxShown) ||
        !takeRangedInt(this, m_steps, 1, kMaxSliceSteps, steps))
        return;
    m_minC = celsiusFromDialog(minShown, m_fahrenheit);
    m_maxC = celsiusFromDialog(maxShown, m_fahrenheit);
    m_stepsValue = steps;
    // Every step covers at least a degree.
    if (m_maxC - m_minC < m_stepsValue)
        m_maxC = m_minC + m_stepsValue;
    QDialog::accept();
}

} // namespace imaging
