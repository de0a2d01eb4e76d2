/*
 * Dialogs that edit an animation sequence: AnimSettingsDialog copies the sequence's reception
 * times and advanced flags into members, lets the Set Times and Advanced sub-dialogs change only
 * those copies, and writes everything into the sequence in apply() when OK is accepted, so Cancel
 * leaves the sequence as it was. SetTimesDialog edits its own copy of the reception-time set, one
 * entry per minute of the day. AnimSpeedDialog turns a scroll-bar position into a frame delay
 * through the anim helpers, and DeleteFrameDialog lists frames in ring order so its chosen index
 * is a ring position. Overlay, palette and image-name choices are read from the station directory.
 */
#include "anim_dialogs.h"

#include "geo/anim_playback.h"
#include "geo/anim_sequence.h"
#include "imaging/overlay_mask.h"

#include "platform/station_dir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shown when a new sequence's first frame file already exists under the typed save name.
const QString kFilesExistWarning = QStringLiteral(
    "Warning : Animation Image files already exist. If you continue without changing the file "
    "name they will be overwritten and old sequences may no longer work correctly.");

// The kNoFile entry always comes first, so even an empty directory offers it; matching files
// follow, sorted by name ignoring case.
QStringList stationFiles(const QString& pattern) {
    QStringList names{QString::fromLatin1(anim::kNoFile)};
    const QDir dir(platform::StationDir::path());
    for (const QString& f : dir.entryList({pattern}, QDir::Files, QDir::Name | QDir::IgnoreCase))
        names << f;
    return names;
}

// Matching is case-insensitive; a name not in the list is appended and selected, so a stored name
// stays selectable even when its file is gone.
void selectOrAdd(QComboBox* box, const QString& text) {
    int i = box->findText(text, Qt::MatchFixedString);
    if (i < 0) {
        box->addItem(text);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

// Trims, then cuts to kMaxNameChars, the same limit the edit fields enforce.
std::string limited(const QString& text) {
    return text.trimmed().left(anim::kMaxNameChars).toStdString();
}

} // namespace

// The satellite type is clamped to 0..2, so −1 reads the first list and 5 the third; each line is
// trimmed and cut to 23 characters and blank lines are skipped, and a missing or unreadable list
// gives an empty result.
QStringList AnimSettingsDialog::imageNames(int satelliteType) {
    static const char* kLists[] = {"METEOSAT.IMG", "GOES.IMG", "GMS.IMG"};
    const QString file =
        platform::StationDir::findFile(QLatin1String(kLists[std::clamp(satelliteType, 0, 2)]));
    QStringList names;
    QFile f(file);
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly))
        return names; // a missing list leaves the combo empty
    while (!f.atEnd()) {
        const QString line = QString::fromLatin1(f.readLine()).trimmed().left(23);
        if (!line.isEmpty())
            names << line;
    }
    return names;
}

// Only the reception times and the four advanced flags are copied into members; every other field
// is read back from its widget in apply().
AnimSettingsDialog::AnimSettingsDialog(anim::Sequence& sequence, const QString& title,
                                       bool newSequence, QWidget* parent)
    : QDialog(parent), m_sequence(sequence), m_new(newSequence), m_times(sequence.times()),
      m_offscreen(sequence.settings().renderOffscreen),
      m_keepInMemory(sequence.settings().keepInMemory),
      m_ignoreDuplicates(sequence.settings().ignoreDupFrames),
      m_incompleteFrames(sequence.settings().incompleteFrames) {
    const anim::AnimSettings& s = sequence.settings();
    setWindowTitle(QStringLiteral("Animation Settings : ") + title);
    auto* form = new QFormLayout;

    m_imageName = new QComboBox;
    m_imageName->setEditable(true);
    m_imageName->addItems(imageNames(s.satelliteType));
    m_imageName->lineEdit()->setMaxLength(anim::kMaxNameChars);
    // Set after the items are added so the stored name shows even when it is not among them.
    m_imageName->setEditText(QString::fromStdString(s.imageName));
    form->addRow(QStringLiteral("Image Name :"), m_imageName);

    m_saveName = new QLineEdit(QString::fromStdString(s.saveName));
    m_saveName->setMaxLength(anim::kMaxNameChars);
    // The save name may change only while the sequence has no frames, the same rule apply() uses.
    m_saveName->setEnabled(sequence.count() == 0);
    form->addRow(QStringLiteral("File Names :"), m_saveName);

    m_maxLength = new QSpinBox;
    m_maxLength->setRange(1, static_cast<int>(anim::kMaxFrames));
    m_maxLength->setValue(static_cast<int>(s.maxImages));
    form->addRow(QStringLiteral("Max Length :"), m_maxLength);

    m_overlay = new QComboBox;
    m_overlay->addItems(stationFiles(QStringLiteral("*.ORL")));
    selectOrAdd(m_overlay, QString::fromStdString(s.overlayName));
    form->addRow(QStringLiteral("Overlay:"), m_overlay);

    m_palette = new QComboBox;
    m_palette->addItems(stationFiles(QStringLiteral("*.PLT")));
    selectOrAdd(m_palette, QString::fromStdString(s.paletteName));
    form->addRow(QStringLiteral("Palette:"), m_palette);

    // activated fires only on a user pick; the first space-separated word of the item and the
    // satellite type choose a default overlay, and an empty result selects kNoFile.
    connect(m_imageName, &QComboBox::activated, this, [this](int index) {
        const std::string overlay = imaging::defaultOverlayName(
            m_imageName->itemText(index).section(QLatin1Char(' '), 0, 0).toStdString(),
            m_sequence.settings().satelliteType);
        selectOrAdd(m_overlay, overlay.empty() ? QString::fromLatin1(anim::kNoFile)
                                               : QString::fromStdString(overlay));
    });

    m_byType = new QRadioButton(QStringLiteral("By Image Type"));
    m_byTime = new QRadioButton(QStringLiteral("By Reception Time"));
    (s.timedSchedule ? m_byTime : m_byType)->setChecked(true);
    m_setTimes = new QPushButton(QStringLiteral("Set Times..."));
    auto* advancedButton = new QPushButton(QStringLiteral("Advanced..."));
    auto* choice = new QHBoxLayout;
    choice->addWidget(m_byType);
    choice->addWidget(m_byTime);
    choice->addWidget(m_setTimes);
    // toggled fires both when m_byType is checked and when it is unchecked, so this one connection
    // follows either radio button.
    connect(m_byType, &QRadioButton::toggled, this, &AnimSettingsDialog::timedChanged);
    connect(m_setTimes, &QPushButton::clicked, this, &AnimSettingsDialog::setTimes);
    connect(advancedButton, &QPushButton::clicked, this, &AnimSettingsDialog::advanced);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->addButton(advancedButton, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &AnimSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AnimSettingsDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(choice);
    layout->addWidget(buttons);
    // Called once so the initial enabled states match the checked button.
    timedChanged();
}

void AnimSettingsDialog::timedChanged() {
    m_imageName->setEnabled(m_byType->isChecked());
    m_setTimes->setEnabled(m_byTime->isChecked());
}

// The sub-dialog edits a copy; the result is taken only on OK and still reaches the sequence only
// through apply().
void AnimSettingsDialog::setTimes() {
    SetTimesDialog dialog(m_times, this);
    if (dialog.exec() == QDialog::Accepted)
        m_times = dialog.times();
}

// The stack dialog owns the check boxes through its layout; the four flags change only on OK.
void AnimSettingsDialog::advanced() {
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Advanced Animation Settings"));
    auto* offscreen = new QCheckBox(QStringLiteral("Use Offscreen Buffer"));
    auto* memory = new QCheckBox(QStringLiteral("Keep Images In Memory if possible"));
    auto* duplicates = new QCheckBox(QStringLiteral("Ignore Duplicate Frames"));
    auto* incomplete = new QCheckBox(QStringLiteral("Add Incomplete Frames"));
    incomplete->setToolTip(QStringLiteral("Also add received pictures that lost rows to a fade"));
    offscreen->setChecked(m_offscreen);
    memory->setChecked(m_keepInMemory);
    duplicates->setChecked(m_ignoreDuplicates);
    incomplete->setChecked(m_incompleteFrames);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(offscreen);
    layout->addWidget(memory);
    layout->addWidget(duplicates);
    layout->addWidget(incomplete);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_offscreen = offscreen->isChecked();
    m_keepInMemory = memory->isChecked();
    m_ignoreDuplicates = duplicates->isChecked();
    m_incompleteFrames = incomplete->isChecked();
}

// Only a new sequence checks whether frame 0 already exists for the typed save name; choosing
// Cancel on the warning keeps this dialog open and applies nothing.
void AnimSettingsDialog::accept() {
    if (m_new) {
        const QString first = m_sequence.directory().filePath(
            anim::frameFileName(QString::fromStdString(limited(m_saveName->text())), 0));
        if (QFile::exists(first)) {
            QMessageBox box(QMessageBox::Warning, windowTitle(), kFilesExistWarning,
                            QMessageBox::Ok | QMessageBox::Cancel, this);
            if (box.exec() != QMessageBox::Ok)
                return;
        }
    }
    apply();
    QDialog::accept();
}

void AnimSettingsDialog::apply() {
    anim::AnimSettings& s = m_sequence.settings();
    // The old keepInMemory is compared before it is overwritten on the next line; turning it off
    // frees the sequence's buffers.
    if (s.keepInMemory && !m_keepInMemory)
        m_sequence.freeBuffers();
    s.keepInMemory = m_keepInMemory;
    s.renderOffscreen = m_offscreen;
    s.ignoreDupFrames = m_ignoreDuplicates;
    s.incompleteFrames = m_incompleteFrames;
    const auto maximum = static_cast<unsigned>(m_maxLength->value());
    // setMaximum is called only when the length changed; a failure warns but the remaining
    // settings are still applied.
    if (maximum != s.maxImages && !m_sequence.setMaximum(maximum))
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("Warning : File rename / move failed. The file may "
                                            "be open or the new name may be invalid."));
    const std::string imageName = limited(m_imageName->currentText());
    // An empty image name keeps the previous one.
    if (!imageName.empty())
        s.imageName = imageName;
    s.timedSchedule = m_byTime->isChecked();
    m_sequence.times() = m_times;
    const std::string saveName = limited(m_saveName->text());
    if (m_sequence.count() == 0 && !saveName.empty())
        s.saveName = saveName;
    const std::string overlay = limited(m_overlay->currentText());
    // A new overlay frees the buffers; a new palette only raises m_paletteChanged for the caller
    // to act on.
    if (overlay != s.overlayName) {
        s.overlayName = overlay;
        m_sequence.freeBuffers();
    }
    const std::string palette = limited(m_palette->currentText());
    if (palette != s.paletteName) {
        s.paletteName = palette;
        m_paletteChanged = true;
    }
}

// --- Set Times ----------------------------------------------------------------

SetTimesDialog::SetTimesDialog(const anim::ReceptionTimes& times, QWidget* parent)
    : QDialog(parent), m_times(times) {
    // The dialog works on its own copy m_times and returns it through times() after OK.
    setWindowTitle(QStringLiteral("Set Times"));
    auto* box = new QGroupBox(QStringLiteral("Times"));
    m_list = new QLabel;
    m_list->setWordWrap(true);
    m_list->setMinimumWidth(360);
    m_list->setFont(QFont(QStringLiteral("Courier New")));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(m_list);

    m_prompt = new QLabel;
    m_edit = new QLineEdit;
    auto* editRow = new QHBoxLayout;
    editRow->addWidget(m_prompt);
    editRow->addWidget(m_edit);

    auto* modes = new QHBoxLayout;
    // setMode indexes kPrompts by the Mode's integer value, so its prompts must keep the enum's
    // order.
    const std::pair<const char*, Mode> modeButtons[] = {{"Add one", Mode::AddOne},
                                                        {"Add (all hours)", Mode::AddAll},
                                                        {"Delete one", Mode::DeleteOne},
                                                        {"Delete (All hours)", Mode::DeleteAll}};
    for (const auto& [text, mode] : modeButtons) {
        auto* b = new QPushButton(QString::fromLatin1(text));
        // Buttons are not auto-default so Return in the edit field reaches returnPressed instead
        // of pressing a button; the OK and Cancel buttons get the same treatment below.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, m = mode] { setMode(m); });
        modes->addWidget(b);
    }
    auto* clear = new QPushButton(QStringLiteral("Clear All"));
    clear->setAutoDefault(false);
    connect(clear, &QPushButton::clicked, this, [this] {
        m_times.reset();
        refresh();
    });
    modes->addWidget(clear);
    // Return applies the field's text in the current mode.
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { enter(m_mode, m_edit->text()); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    for (QAbstractButton* b : buttons->buttons())
        if (auto* p = qobject_cast<QPushButton*>(b))
            p->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(editRow);
    layout->addLayout(modes);
    layout->addWidget(buttons);
    setMode(Mode::AddOne);
    refresh();
}

void SetTimesDialog::setMode(Mode mode) {
    m_mode = mode;
    static const char* kPrompts[] = {"Add one :", "Add all :", "Delete one :", "Delete all :"};
    m_prompt->setText(QString::fromLatin1(kPrompts[static_cast<int>(mode)]));
    m_edit->setFocus();
}

void SetTimesDialog::enter(Mode mode, const QString& text) {
    const bool add = mode == Mode::AddOne || mode == Mode::AddAll;
    // Leading digits are the hour, exactly one separator character is skipped, and the next two
    // characters are the minute: "7:05" gives index 7 × 60 + 5 = 425, while "12" has no separator
    // and is ignored.
    if (mode == Mode::AddOne || mode == Mode::DeleteOne) {
        int split = 0;
        while (split < text.size() && text[split].isDigit())
            ++split;
        bool okH = false, okM = false;
        const int hour = text.left(split).toInt(&okH);
        const int minute = text.mid(split + 1, 2).toInt(&okM);
        if (split < text.size() && okH && okM && hour >= 0 && hour < 24 && minute >= 0 &&
            minute < 60)
            m_times.set(static_cast<std::size_t>(hour * 60 + minute), add);
    } else {
        // All-hours modes take a bare minute 0–59 and set it in each of the 24 hours, so "15"
        // touches 0:15 through 23:15.
        bool ok = false;
        const int minute = text.trimmed().toInt(&ok);
        if (ok && minute >= 0 && minute < 60)
            for (int hour = 0; hour < 24; ++hour)
                m_times.set(static_cast<std::size_t>(hour * 60 + minute), add);
    }
    // The field is cleared even when the input was rejected.
    m_edit->clear();
    refresh();
}

// Each set minute is written as "H:MM" with the hour space-padded to two, so 425 shows as " 7:05";
// the monospace font set in the constructor keeps entries aligned.
QString SetTimesDialog::listText() const {
    QStringList entries;
    for (int m = 0; m < anim::kMinutesPerDay; ++m)
        if (m_times.test(static_cast<std::size_t>(m)))
            entries << QString::asprintf("%2d:%02d", m / 60, m % 60);
    return entries.join(QLatin1Char(' '));
}

void SetTimesDialog::refresh() {
    m_list->setText(listText());
}

// --- Animation Speed ------------------------------------------------------------

AnimSpeedDialog::AnimSpeedDialog(unsigned delayMs, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Animation Speed"));
    m_bar = new QScrollBar(Qt::Horizontal);
    // The bar holds a speed position, not a delay; positionForDelay and delayForPosition convert
    // in each direction.
    m_bar->setRange(anim::kSpeedFirst, anim::kSpeedLast);
    m_bar->setSingleStep(1);
    m_bar->setPageStep(3);
    m_bar->setMinimumWidth(260);
    m_bar->setValue(anim::positionForDelay(delayMs));
    m_text = new QLabel;
    auto update = [this] { m_text->setText(speedText()); };
    connect(m_bar, &QScrollBar::valueChanged, this, update);
    // Called once so the label is filled before the first value change.
    update();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
}

int AnimSpeedDialog::position() const {
    return m_bar->value();
}
unsigned AnimSpeedDialog::delayMs() const {
    return anim::delayForPosition(position());
}
QString AnimSpeedDialog::speedText() const {
    return QString::fromStdString(anim::speedText(position()));
}

// --- Delete Animation Frame -----------------------------------------------------

DeleteFrameDialog::DeleteFrameDialog(const anim::Sequence& sequence, int shownPosition,
                                     QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Delete Animation Frame"));
    m_frames = new QComboBox;
    // The index i is a position in the ring, and slotAt maps it to the frame file's slot.
    const anim::FrameRing ring = sequence.ring();
    const anim::FrameFiles files = sequence.files();
    for (unsigned i = 0; i < ring.count; ++i) {
        const QString path = files.existingPath(ring.slotAt(i));
        QString label;
        if (path.isEmpty()) {
            // Without a frame file the label is only the ring position.
            label = QString::asprintf("Frame %03u", i);
        } else {
            label = QString::fromStdString(anim::readFrameText(path));
            // With no stored frame text, the file's modification time is shown as H:MM:SS
            // D/MM/YYYY.
            if (label.isEmpty()) {
                const QDateTime t = QFileInfo(path).lastModified();
                label = QString::asprintf("%2d:%02d:%02d %2d/%02d/%04d", t.time().hour(),
                                          t.time().minute(), t.time().second(), t.date().day(),
                                          t.date().month(), t.date().year());
            }
        }
        m_frames->addItem(label);
    }
    // The shown position is clamped into the list; with no frames the upper bound is 0.
    m_frames->setCurrentIndex(std::clamp(shownPosition, 0, std::max(0, m_frames->count() - 1)));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_frames);
    layout->addWidget(buttons);
}

// Items were added in ring order, so the combo index is the ring position.
int DeleteFrameDialog::position() const {
    return m_frames->currentIndex();
}

QStringList DeleteFrameDialog::labels() const {
    QStringList out;
    for (int i = 0; i < m_frames->count(); ++i)
        out << m_frames->itemText(i);
    return out;
}
