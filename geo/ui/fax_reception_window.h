#pragma once
// The Radiofax window: weather charts from a short-wave receiver, drawn line
// by line as they come. Its bar chooses the audio (a sound card, an audio
// command such as an SDR program, or a recording), the speed, IOC and clock
// correction when they are known, and holds Listen, Start (take a chart from
// the next line when its start was missed), Save (keep the chart being read),
// Auto Save (keep the schedule's broadcasts) and Schedule.... The status bar
// shows the decoder's state, the tone heard, the phasing lines, the speed and
// IOC found, and the audio level. Below the chart, the charts saved in the
// station directory, the newest first; a double-click opens one in a picture
// window.
//
// Lives on the user-interface thread; the reception core's worker does the
// decoding, polled every 250 ms.

#include "geo/fax_reception_core.h"

#include <QImage>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTimer;

namespace fax {

class FaxReceptionWindow : public QWidget {
    Q_OBJECT
public:
    // Saved charts and the schedule file go in stationDirectory.
    explicit FaxReceptionWindow(QString stationDirectory, QWidget* parent = nullptr);
    ~FaxReceptionWindow() override;

    // Fills in the source (for a recording, "file:" + path; for an audio
    // command, "command:" + the command line) and starts listening.
    bool listenTo(const QString& source);
    bool listening() const { return m_core.running(); }

    // The source and settings the bar shows (a text for each kind of source),
    // and the same put back: what the program remembers between runs. Values
    // the bar does not offer are replaced by its own; Auto Save stays off
    // without a schedule.
    FaxListening choice() const;
    void setChoice(const FaxListening& choice);
    // Listens with the bar as it is; false when the source cannot be opened.
    bool startListening();
    // The saved charts listed, newest first, as full paths.
    QStringList savedCharts() const;

signals:
    // Something on the bar changed.
    void choiceChanged();
    // A saved chart was double-clicked (or chosen with Enter).
    void chartChosen(const QString& path);

private:
    void buildBar();
    void toggleListening();
    void listSavedCharts();
    void stopListening();
    void poll();
    void showStatus();
    void editSchedule();
    void browse();
    void sourceKindChanged();
    void onPictureStarted(int width);
    void onLine(int line, std::span<const std::uint8_t> pixels);
    void redraw();
    FaxSchedule loadSchedule() const;
    QString schedulePath() const;

    QString m_directory;
    FaxReceptionCore m_core;
    QTimer* m_timer = nullptr;

    QComboBox* m_sourceKind = nullptr;
    QLineEdit* m_source = nullptr;
    QPushButton* m_browse = nullptr;
    QSpinBox* m_rate = nullptr;
    QComboBox* m_lpm = nullptr;
    QComboBox* m_ioc = nullptr;
    QDoubleSpinBox* m_ppm = nullptr;
    QPushButton* m_listen = nullptr;
    QPushButton* m_startNow = nullptr;
    QPushButton* m_save = nullptr;
    QCheckBox* m_autoSave = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_chart = nullptr;
    QLabel* m_stateText = nullptr;
    QLabel* m_toneText = nullptr;
    QLabel* m_phasingText = nullptr;
    QLabel* m_speedText = nullptr;
    QLabel* m_levelText = nullptr;
    QLabel* m_lastSaved = nullptr;
    QListWidget* m_charts = nullptr;
    // The source texts of the kinds not shown, by kind.
    QString m_sourceTexts[3];
    int m_shownKind = 0;
    bool m_restoring = false;

    QImage m_image; // the chart being read, grown as lines come
    int m_linesShown = 0;
    bool m_dirty = false;
};

} // namespace fax
