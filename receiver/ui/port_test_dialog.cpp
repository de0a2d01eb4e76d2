/*
 * Builds the Serial Port Test result from four port reports. portTestLines turns them into six
 * text lines, and PortTestDialog lays those out as labels, with the last two under Geostationary
 * and Polar headings. runPortTest ties the two together: it shows an application-modal wait label
 * and runs testAllSerialPorts on a worker thread. Meanwhile it spins a local event loop that polls
 * a completion flag every 50 ms, then joins the thread and shows the dialog modally.
 */
#include "port_test_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <thread>

namespace receiver {

namespace {

// An index outside 0..3 falls back to COM1, so a verdict line always exists; e.g. portIndex 7
// yields "COM1 : " followed by COM1's verdict.
QString verdictLine(const std::array<PortTestReport, 4>& reports, int portIndex) {
    const int i = portIndex < 0 || portIndex > 3 ? 0 : portIndex;
    return QStringLiteral("COM%1 : ").arg(i + 1) + (reports[static_cast<std::size_t>(i)].ok
                                                        ? QStringLiteral("Port / Interface OK")
                                                        : QStringLiteral("Check Port / Interface"));
}

} // namespace

QStringList portTestLines(const std::array<PortTestReport, 4>& reports, int geoPortIndex,
                          int polarPortIndex) {
    QStringList lines;
    for (int i = 0; i < 4; ++i)
        lines << QStringLiteral("COM%1 : ").arg(i + 1) + reports[static_cast<std::size_t>(i)].text;
    lines << verdictLine(reports, geoPortIndex);
    lines << verdictLine(reports, polarPortIndex);
    return lines;
}

PortTestDialog::PortTestDialog(const std::array<PortTestReport, 4>& reports, int geoPortIndex,
                               int polarPortIndex, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Serial Port Test"));
    auto* layout = new QVBoxLayout(this);
    const QStringList lines = portTestLines(reports, geoPortIndex, polarPortIndex);
    // Only the four port lines are placed here; lines[4] and lines[5] go under their headings
    // below.
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(lines[i], this);
        label->setObjectName(QStringLiteral("port%1").arg(i + 1));
        layout->addWidget(label);
    }
    auto* geoBox = new QLabel(QStringLiteral("Geostationary"), this);
    geoBox->setStyleSheet(QStringLiteral("font-weight: bold"));
    layout->addSpacing(8);
    layout->addWidget(geoBox);
    auto* geo = new QLabel(lines[4], this);
    geo->setObjectName(QStringLiteral("geostationary"));
    layout->addWidget(geo);
    auto* polarBox = new QLabel(QStringLiteral("Polar"), this);
    polarBox->setStyleSheet(QStringLiteral("font-weight: bold"));
    layout->addWidget(polarBox);
    auto* polar = new QLabel(lines[5], this);
    polar->setObjectName(QStringLiteral("polar"));
    layout->addWidget(polar);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

void runPortTest(QWidget* parent, int geoPortIndex, int polarPortIndex,
                 const platform::SettingsStore* settings) {
    // The test takes up to ten seconds of blocking reads: they run on their own
    // thread while the wait window stays painted.
    QLabel wait(QStringLiteral("Checking Serial Ports...Please Wait"), parent,
                Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    wait.setWindowTitle(QStringLiteral("Port Test"));
    wait.setMargin(20);
    wait.setWindowModality(Qt::ApplicationModal);
    wait.show();

    std::array<PortTestReport, 4> reports;
    std::atomic<bool> done{false};
    // The lambda writes reports by reference; reports is read only after join, so the worker's
    // write is complete by then.
    std::thread worker([&] {
        reports = testAllSerialPorts(settings);
        done.store(true, std::memory_order_release);
    });
    QEventLoop loop;
    QTimer poll;
    // The release store and acquire load on done order the write of reports before the quit; with
    // a 50 ms poll the dialog can appear up to about 50 ms after the test finishes.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done.load(std::memory_order_acquire))
            loop.quit();
    });
    poll.start(50);
    // User input is held back while this loop runs, but timer and paint events are still handled,
    // so the wait window stays drawn and the poll keeps firing.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The thread must be joined before it is destroyed at the end of the function, since
    // destroying a joinable std::thread calls std::terminate.
    worker.join();
    wait.hide();

    PortTestDialog dialog(reports, geoPortIndex, polarPortIndex, parent);
    dialog.exec();
}

} // namespace receiver
