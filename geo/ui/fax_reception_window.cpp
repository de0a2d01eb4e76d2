/*
 * Listens to radiofax audio and shows the chart as it arrives. The constructor builds the
 * controls, lists the saved charts in the station directory and gives the core its callbacks. A
 * started picture allocates a grey image, and each decoded line is copied into it. A finished
 * picture replaces the image with the lines that were kept, and saved or failed charts update a
 * label. Starting to listen builds settings from the controls and starts the core. A timer then
 * polls the core, which runs the callbacks, and redraws the dirty image and the status until the
 * core stops.
 */
#include "fax_reception_window.h"

#include "audio/audio_command.h"
#include "audio/sound_card_input.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fax {

namespace {

// While the core runs, it is polled at this interval in milliseconds.
constexpr int kPollMs = 250;
// At most this many saved charts are listed, newest first.
constexpr int kChartsListed = 50;
// These combo-box indices equal FaxListening's kind values, so a stored kind selects the same
// entry.
enum SourceKind {
    kSoundCard = FaxListening::kSoundCard,
    kCommand = FaxListening::kCommand,
    kRecording = FaxListening::kRecording
};

} // namespace

FaxReceptionWindow::FaxReceptionWindow(QString stationDirectory, QWidget* parent)
    : QWidget(parent), m_directory(std::move(stationDirectory)) {
    setWindowTitle(QStringLiteral("Radiofax"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    // buildBar appends its two rows to the layout made just above. It must run before the scroll
    // area is added so the rows sit on top.
    buildBar();
    m_scroll = new QScrollArea(this);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_chart = new QLabel(m_scroll);
    m_chart->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scroll->setWidget(m_chart);
    // The label keeps the size redraw gives it, so the scroll area scrolls it instead of
    // stretching it.
    m_scroll->setWidgetResizable(false);
    layout->addWidget(m_scroll, 1);
    auto* bar = new QStatusBar(this);
    bar->setSizeGripEnabled(false);
    m_stateText = new QLabel(QStringLiteral("Stopped"), bar);
    m_toneText = new QLabel(bar);
    m_phasingText = new QLabel(bar);
    m_speedText = new QLabel(bar);
    m_levelText = new QLabel(bar);
    m_lastSaved = new QLabel(bar);
    bar->addWidget(m_stateText, 1);
    for (QLabel* label : {m_toneText, m_phasingText, m_speedText, m_levelText})
        bar->addPermanentWidget(label);
    layout->addWidget(m_lastSaved);
    m_charts = new QListWidget(this);
    m_charts->setToolTip(QStringLiteral("Saved charts: double-click one to open it"));
    m_charts->setMaximumHeight(m_charts->fontMetrics().height() * 5);
    layout->addWidget(m_charts);
    layout->addWidget(bar);
    // Activating an item emits the file's absolute path, which listSavedCharts stored under
    // Qt::UserRole.
    connect(m_charts, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        if (item)
            emit chartChosen(item->data(Qt::UserRole).toString());
    });
    listSavedCharts();

    FaxReceptionEvents events;
    // Only the width is used; the image starts at 64 lines and onLine grows it.
    events.pictureStarted = [this](int width, int, int) { onPictureStarted(width); };
    events.lineReady = [this](int line, std::span<const std::uint8_t> pixels) {
        onLine(line, pixels);
    };
    // The list is re-read so the new file appears at its top.
    events.pictureSaved = [this](const FaxPictureDone& done, const QString& path) {
        m_lastSaved->setText(QStringLiteral("Saved %1: %2 lines, %3")
                                 .arg(QDir::toNativeSeparators(path))
                                 .arg(done.picture.lines())
                                 .arg(QString::fromStdString(done.picture.describe())));
        listSavedCharts();
    };
    events.pictureFinished = [this](const FaxPictureDone& done) {
        // The chart as it was kept (the lines of the stop tone taken off).
        m_image = QImage(done.picture.width, done.picture.lines(), QImage::Format_Grayscale8);
        // The copy goes row by row because a QImage's scan lines are aligned to 4 bytes and can be
        // longer than the chart's width.
        for (int y = 0; y < done.picture.lines(); ++y)
            std::memcpy(m_image.scanLine(y),
                        done.picture.pixels.data() +
                            static_cast<std::size_t>(y) * done.picture.width,
                        static_cast<std::size_t>(done.picture.width));
        m_linesShown = done.picture.lines();
        m_dirty = true;
        m_lastSaved->setText(QStringLiteral("Chart %1: %2 lines, %3")
                                 .arg(done.name)
                                 .arg(done.picture.lines())
                                 .arg(QString::fromStdString(done.picture.describe())));
    };
    events.saveFailed = [this](const FaxPictureDone& done, const QString& why) {
        m_lastSaved->setText(QStringLiteral("Chart %1 not saved: %2").arg(done.name, why));
    };
    events.ended = [this](const QString& why) {
        m_stateText->setText(why.isEmpty() ? QStringLiteral("The audio has ended")
                                           : QStringLiteral("The audio has ended: %1").arg(why));
        m_listen->setText(QStringLiteral("&Listen"));
    };
    m_core.setEvents(std::move(events));

    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &FaxReceptionWindow::poll);
    resize(900, 560);
    showStatus();
}

FaxReceptionWindow::~FaxReceptionWindow() {
    // Every callback captures this, so they are cleared before the core is stopped and the window
    // goes away.
    m_core.setEvents({});
    m_core.stop();
}

void FaxReceptionWindow::buildBar() {
    auto* top = new QHBoxLayout;
    m_sourceKind = new QComboBox(this);
    m_sourceKind->addItems({QStringLiteral("Sound card"), QStringLiteral("Audio command"),
                            QStringLiteral("Recording")});
    m_source = new QLineEdit(this);
    m_source->setPlaceholderText(QStringLiteral("the system's default input"));
    m_browse = new QPushButton(QStringLiteral("&Browse..."), this);
    m_rate = new QSpinBox(this);
    // The rate matters only for an audio command, and sourceKindChanged shows the box only then.
    m_rate->setRange(8000, 192000);
    m_rate->setValue(48000);
    m_rate->setSuffix(QStringLiteral(" Hz"));
    top->addWidget(new QLabel(QStringLiteral("Audio:"), this));
    top->addWidget(m_sourceKind);
    top->addWidget(m_source, 1);
    top->addWidget(m_browse);
    top->addWidget(m_rate);

    auto* second = new QHBoxLayout;
    m_listen = new QPushButton(QStringLiteral("&Listen"), this);
    m_startNow = new QPushButton(QStringLiteral("&Start"), this);
    m_startNow->setToolTip(
        QStringLiteral("Take a chart from the next line (its start was missed)"));
    m_save = new QPushButton(QStringLiteral("S&ave"), this);
    m_save->setCheckable(true);
    m_save->setToolTip(QStringLiteral("Save the chart being read when it ends"));
    m_autoSave = new QCheckBox(QStringLiteral("A&uto Save"), this);
    m_autoSave->setToolTip(QStringLiteral("Save the broadcasts of the radiofax schedule"));
    auto* schedule = new QPushButton(QStringLiteral("Sc&hedule..."), this);
    m_lpm = new QComboBox(this);
    m_lpm->addItems({QStringLiteral("Auto"), QStringLiteral("60"), QStringLiteral("90"),
                     QStringLiteral("120"), QStringLiteral("240")});
    m_ioc = new QComboBox(this);
    m_ioc->addItems({QStringLiteral("Auto"), QStringLiteral("576"), QStringLiteral("288")});
    m_ppm = new QDoubleSpinBox(this);
    m_ppm->setRange(-2000.0, 2000.0);
    m_ppm->setDecimals(0);
    m_ppm->setSuffix(QStringLiteral(" ppm"));
    m_ppm->setToolTip(QStringLiteral("The sound card's known clock error, for charts without "
                                     "phasing"));
    second->addWidget(m_listen);
    second->addWidget(m_startNow);
    second->addWidget(m_save);
    second->addWidget(m_autoSave);
    second->addWidget(schedule);
    second->addStretch(1);
    second->addWidget(new QLabel(QStringLiteral("LPM:"), this));
    second->addWidget(m_lpm);
    second->addWidget(new QLabel(QStringLiteral("IOC:"), this));
    second->addWidget(m_ioc);
    second->addWidget(new QLabel(QStringLiteral("Correction:"), this));
    second->addWidget(m_ppm);

    // layout() is the QVBoxLayout the constructor set on this window.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    outer->addLayout(top);
    outer->addLayout(second);

    connect(m_sourceKind, &QComboBox::currentIndexChanged, this,
            &FaxReceptionWindow::sourceKindChanged);
    connect(m_browse, &QPushButton::clicked, this, &FaxReceptionWindow::browse);
    connect(m_listen, &QPushButton::clicked, this, &FaxReceptionWindow::toggleListening);
    connect(m_startNow, &QPushButton::clicked, this, [this] { m_core.startNow(); });
    // The core holds the save mark; showStatus reads it back to set the button's checked state.
    connect(m_save, &QPushButton::clicked, this, [this] {
        m_core.toggleSaveMark();
        showStatus();
    });
    // Auto Save turns on only with a non-empty schedule, which is handed to the core before saving
    // switches to Schedule. Turning it off returns to saving marked charts only.
    connect(m_autoSave, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            const FaxSchedule schedule = loadSchedule();
            if (schedule.isEmpty()) {
                // Put back without a schedule: left off, with nothing to say.
                if (m_restoring) {
                    m_autoSave->setChecked(false);
                    return;
                }
                QMessageBox::warning(this, QStringLiteral("Radiofax"),
                                     QStringLiteral("The radiofax schedule has no broadcasts: "
                                                    "add them with Schedule..."));
                m_autoSave->setChecked(false);
                return;
            }
            m_core.setSchedule(schedule);
        }
        // This is reached only when Auto Save is off, or on with a schedule loaded.
        m_core.setSaving(on ? FaxSaving::Schedule : FaxSaving::Marked);
    });
    connect(schedule, &QPushButton::clicked, this, &FaxReceptionWindow::editSchedule);
    sourceKindChanged();

    // Every control change emits choiceChanged except the changes setChoice makes. These
    // connections come after sourceKindChanged's, and Qt calls slots in connection order, so the
    // texts are already swapped when choiceChanged goes out.
    auto changed = [this] {
        if (!m_restoring)
            emit choiceChanged();
    };
    connect(m_sourceKind, &QComboBox::currentIndexChanged, this, changed);
    connect(m_source, &QLineEdit::textChanged, this, changed);
    connect(m_rate, &QSpinBox::valueChanged, this, changed);
    connect(m_lpm, &QComboBox::currentIndexChanged, this, changed);
    connect(m_ioc, &QComboBox::currentIndexChanged, this, changed);
    connect(m_ppm, &QDoubleSpinBox::valueChanged, this, changed);
    connect(m_autoSave, &QCheckBox::toggled, this, changed);
}

FaxListening FaxReceptionWindow::choice() const {
    // The stored texts lag behind for the shown kind, whose current text lives in the edit, so a
    // copy takes the edit's trimmed text in that kind's place.
    QString texts[3] = {m_sourceTexts[0], m_sourceTexts[1], m_sourceTexts[2]};
    texts[m_shownKind] = m_source->text().trimmed();
    FaxListening c;
    c.kind = m_sourceKind->currentIndex();
    c.soundCard = texts[kSoundCard];
    c.audioCommand = texts[kCommand];
    c.recording = texts[kRecording];
    c.audioRateHz = m_rate->value();
    // Index 0 ("Auto") gives 0; any other entry is parsed, so "120" gives 120.
    c.lpm = m_lpm->currentIndex() == 0 ? 0 : m_lpm->currentText().toInt();
    c.ioc = m_ioc->currentIndex() == 0 ? 0 : m_ioc->currentText().toInt();
    // The value is rounded to a whole ppm; 12.5 gives 13.
    c.correctionPpm = static_cast<int>(std::lround(m_ppm->value()));
    c.autoSave = m_autoSave->isChecked();
    return c;
}

void FaxReceptionWindow::setChoice(const FaxListening& wanted) {
    const FaxListening c = checkedFaxListening(wanted);
    m_restoring = true;
    m_sourceTexts[kSoundCard] = c.soundCard;
    m_sourceTexts[kCommand] = c.audioCommand;
    m_sourceTexts[kRecording] = c.recording;
    // The shown text is the chosen kind's, whichever kind was shown before.
    m_source->setText(m_sourceTexts[m_shownKind]);
    m_sourceKind->setCurrentIndex(c.kind);
    m_source->setText(m_sourceTexts[c.kind]);
    m_rate->setValue(c.audioRateHz);
    const int lpmIndex = m_lpm->findText(QString::number(c.lpm));
    // findText gives -1 for a missing value. That case, and 0, which matches no entry, fall back
    // to index 0, "Auto".
    m_lpm->setCurrentIndex(lpmIndex > 0 ? lpmIndex : 0);
    const int iocIndex = m_ioc->findText(QString::number(c.ioc));
    m_ioc->setCurrentIndex(iocIndex > 0 ? iocIndex : 0);
    m_ppm->setValue(c.correctionPpm);
    // While m_restoring is set, the Auto Save handler quietly unchecks the box when there is no
    // schedule instead of warning.
    m_autoSave->setChecked(c.autoSave);
    m_restoring = false;
}

QStringList FaxReceptionWindow::savedCharts() const {
    QStringList paths;
    // The paths come back in list order, newest first.
    for (int i = 0; i < m_charts->count(); ++i)
        paths << m_charts->item(i)->data(Qt::UserRole).toString();
    return paths;
}

void FaxReceptionWindow::listSavedCharts() {
    const QDir dir(m_directory);
    // Both suffix spellings are listed so the match does not depend on how name filters treat
    // case. QDir::Time sorts newest first.
    const QFileInfoList files = dir.entryInfoList(
        {QStringLiteral("*.png"), QStringLiteral("*.PNG")}, QDir::Files, QDir::Time);
    m_charts->clear();
    for (const QFileInfo& file : files) {
        if (m_charts->count() >= kChartsListed)
            break;
        auto* item = new QListWidgetItem(
            QStringLiteral("%1   %2").arg(
                file.lastModified().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'")),
                file.fileName()),
            m_charts);
        item->setData(Qt::UserRole, file.absoluteFilePath());
    }
    // The list is hidden while there is no chart to show.
    m_charts->setVisible(m_charts->count() > 0);
}

void FaxReceptionWindow::sourceKindChanged() {
    // The clamp keeps the kind a valid index into the three stored texts.
    const int kind = std::clamp(m_sourceKind->currentIndex(), 0, 2);
    // Each kind keeps its own text: a command line is no sound card's name.
    if (kind != m_shownKind) {
        m_sourceTexts[m_shownKind] = m_source->text();
        m_shownKind = kind;
        m_source->setText(m_sourceTexts[kind]);
    }
    // Browse is shown only for recordings and the rate only for commands.
    m_browse->setVisible(kind == kRecording);
    m_rate->setVisible(kind == kCommand);
    m_source->setPlaceholderText(kind == kSoundCard ? QStringLiteral("the system's default input")
                                 : kind == kCommand ? QStringLiteral("a command whose output is "
                                                                     "16-bit audio")
                                                    : QStringLiteral("a recording"));
}

void FaxReceptionWindow::browse() {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Radiofax Recording"), m_directory,
        QStringLiteral("Recordings (*.wav *.flac *.ogg);;All files (*)"));
    if (!path.isEmpty())
        m_source->setText(path);
}

QString FaxReceptionWindow::schedulePath() const {
    return QDir(m_directory).filePath(QString::fromLatin1(kFaxScheduleFile));
}

FaxSchedule FaxReceptionWindow::loadSchedule() const {
    // A missing or unreadable schedule file gives an empty schedule.
    return FaxSchedule::load(schedulePath()).value_or(FaxSchedule{});
}

void FaxReceptionWindow::editSchedule() {
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Radiofax Schedule"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(
        QStringLiteral("One broadcast a line, times in UTC: HH:MM LPM IOC FREQUENCY LABEL"),
        &dialog));
    auto* text = new QPlainTextEdit(&dialog);
    text->setPlainText(loadSchedule().toText());
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialog.resize(520, 360);
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::vector<int> rejected;
    // Lines that cannot be parsed are left out and their numbers collected. The rest is saved even
    // when some lines failed.
    const FaxSchedule schedule = FaxSchedule::parse(text->toPlainText(), &rejected);
    QString why;
    if (!schedule.save(schedulePath(), &why)) {
        QMessageBox::warning(this, QStringLiteral("Radiofax"),
                             QStringLiteral("The schedule could not be saved: %1").arg(why));
        return;
    }
    if (!rejected.empty())
        QMessageBox::information(
            this, QStringLiteral("Radiofax"),
            QStringLiteral("%1 line(s) could not be read and were left out.").arg(rejected.size()));
    // The core gets the new schedule only after it has been saved; a failed save leaves the core's
    // schedule unchanged.
    m_core.setSchedule(schedule);
}

bool FaxReceptionWindow::listenTo(const QString& source) {
    // The prefix picks the kind. "file:/tmp/a.wav" becomes a recording of "/tmp/a.wav",
    // "command:xyz" becomes the command "xyz", and any other text is a sound card name. The index
    // is set first so the kind switch swaps texts before the edit is overwritten.
    if (source.startsWith(QLatin1String("file:"))) {
        m_sourceKind->setCurrentIndex(kRecording);
        m_source->setText(source.mid(5));
    } else if (source.startsWith(QLatin1String("command:"))) {
        m_sourceKind->setCurrentIndex(kCommand);
        m_source->setText(source.mid(8));
    } else {
        m_sourceKind->setCurrentIndex(kSoundCard);
        m_source->setText(source);
    }
    return startListening();
}

void FaxReceptionWindow::toggleListening() {
    if (m_core.running())
        stopListening();
    else
        startListening();
}

bool FaxReceptionWindow::startListening() {
    FaxReceptionSettings settings;
    const QString source = m_source->text().trimmed();
    switch (m_sourceKind->currentIndex()) {
    case kRecording:
        // An empty recording or command returns false without touching the core. An empty sound
        // card name still goes to soundCardOpener.
        if (source.isEmpty())
            return false;
        settings.open = [source](QString* why) {
            std::string error;
            auto reader = audio::openRecording(source.toStdString(), &error);
            if (!reader)
                *why = QString::fromStdString(error);
            return reader;
        };
        // A recording plays in real time, as it was received.
        settings.speed = 1.0;
        break;
    case kCommand: {
        if (source.isEmpty())
            return false;
        const int rate = m_rate->value();
        settings.open = [source, rate](QString* why) {
            return audio::openCommandAudio(source, rate, why);
        };
        break;
    }
    default: {
        // The opener is made now; the core calls it when it opens the source.
        const audio::SoundCardOpener opener = audio::soundCardOpener(source.toUtf8());
        settings.open = [opener](QString* why) { return opener(why); };
        break;
    }
    }
    settings.decoder.lpm = m_lpm->currentIndex() == 0 ? 0 : m_lpm->currentText().toInt();
    settings.decoder.ioc = m_ioc->currentIndex() == 0 ? 0 : m_ioc->currentText().toInt();
    settings.decoder.correctionPpm = m_ppm->value();
    settings.saveDirectory = m_directory;
    settings.saving = m_autoSave->isChecked() ? FaxSaving::Schedule : FaxSaving::Marked;
    settings.schedule = loadSchedule();
    // On failure the button, the timer and the status are left as they were.
    if (!m_core.start(std::move(settings)))
        return false;
    m_listen->setText(QStringLiteral("Sto&p"));
    m_timer->start(kPollMs);
    showStatus();
    return true;
}

void FaxReceptionWindow::stopListening() {
    m_core.stop();
    m_timer->stop();
    m_listen->setText(QStringLiteral("&Listen"));
    redraw();
    showStatus();
}

void FaxReceptionWindow::poll() {
    m_core.poll();
    // Once the core has stopped, for example at the end of a recording, the timer stops. This last
    // poll still redraws and updates the status.
    if (!m_core.running())
        m_timer->stop();
    redraw();
    showStatus();
}

void FaxReceptionWindow::onPictureStarted(int width) {
    // The image starts with 64 black lines; onLine grows it as lines arrive.
    m_image = QImage(width, 64, QImage::Format_Grayscale8);
    m_image.fill(0);
    m_linesShown = 0;
    m_dirty = true;
    m_lastSaved->clear();
}

void FaxReceptionWindow::onLine(int line, std::span<const std::uint8_t> pixels) {
    // Lines that arrive before any picture, with a negative number, or of a different width from
    // the image are dropped.
    if (m_image.isNull() || line < 0 || static_cast<int>(pixels.size()) != m_image.width())
        return;
    if (line >= m_image.height()) {
        // Grow by half again: charts run to a few thousand lines.
        QImage bigger(m_image.width(), std::max(line + 1, m_image.height() * 3 / 2),
                      QImage::Format_Grayscale8);
        bigger.fill(0);
        for (int y = 0; y < m_linesShown; ++y)
            std::memcpy(bigger.scanLine(y), m_image.constScanLine(y),
                        static_cast<std::size_t>(m_image.width()));
        m_image = std::move(bigger);
    }
    std::memcpy(m_image.scanLine(line), pixels.data(), pixels.size());
    // m_linesShown is the highest line seen plus one, so a line written again below it does not
    // shrink the count.
    m_linesShown = std::max(m_linesShown, line + 1);
    m_dirty = true;
}

void FaxReceptionWindow::redraw() {
    // The chart is drawn at most once per change, and only after a line exists.
    if (!m_dirty || m_image.isNull() || m_linesShown <= 0)
        return;
    m_dirty = false;
    // The chart at the window's width: 1810 pixels would hide most of it.
    const int width = std::max(m_scroll->viewport()->width() - 2, 100);
    // Only the received lines are drawn, scaled to the viewport's width minus 2 but never below
    // 100 pixels.
    const QImage shown = m_image.copy(0, 0, m_image.width(), m_linesShown)
                             .scaledToWidth(width, Qt::SmoothTransformation);
    m_chart->setPixmap(QPixmap::fromImage(shown));
    m_chart->resize(shown.size());
    // Follow the newest line.
    m_scroll->verticalScrollBar()->setValue(m_scroll->verticalScrollBar()->maximum());
}

void FaxReceptionWindow::showStatus() {
    const FaxStatus s = m_core.status();
    // After stopping, the text is replaced only while it still reads "Stopped", so a message set
    // by the ended callback stays.
    if (s.running || m_stateText->text() == QLatin1String("Stopped"))
        m_stateText->setText(faxStatusText(s));
    const bool reading = s.running && s.state == audio::FaxState::ReadingImage;
    // The tone shown follows the IOC: 675 Hz when the IOC is 288, 300 Hz otherwise.
    m_toneText->setText(s.toneHeard ? QStringLiteral("Tone: %1 Hz").arg(s.ioc == 288 ? 675 : 300)
                                    : QStringLiteral("Tone: -"));
    m_phasingText->setText(QStringLiteral("Phasing: %1").arg(s.phasingLines));
    m_speedText->setText(QStringLiteral("LPM: %1  IOC: %2")
                             .arg(s.lpm > 0 ? QString::number(s.lpm) : QStringLiteral("-"))
                             .arg(s.ioc > 0 ? QString::number(s.ioc) : QStringLiteral("-")));
    m_levelText->setText(QStringLiteral("Level: %1%").arg(s.running ? s.levelPercent : 0));
    // Start is enabled only while running and not yet reading a chart; Save is enabled only while
    // a chart is being read.
    m_startNow->setEnabled(s.running && !reading);
    m_save->setEnabled(reading);
    m_save->setChecked(reading && s.saveMarked);
    for (QWidget* w :
         {static_cast<QWidget*>(m_sourceKind), static_cast<QWidget*>(m_source),
          static_cast<QWidget*>(m_browse), static_cast<QWidget*>(m_rate),
          static_cast<QWidget*>(m_lpm), static_cast<QWidget*>(m_ioc), static_cast<QWidget*>(m_ppm)})
        w->setEnabled(!s.running);
}

} // namespace fax
