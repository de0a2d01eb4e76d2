/*
 * Gives the tests private directories, known element records and UTC times. A static object
 * created before main points KELMORTH_HOME and XDG_RUNTIME_DIR at temporary directories. Each
 * TestStation then points KELMORTH_HOME at its own temporary directory while it lives, and on
 * destruction restores the process-wide one and unlinks the shared table files. The record
 * builders start from fixed NOAA 19 elements, and utcTime goes through the library's day-number
 * conversions.
 */
#include "test_support.h"

#include "skorval/day_number.h"
#include "skorval/orbit_constants.h"
#include "skorval/propagator.h"

#include <QDir>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace skorval::test {

namespace {

// Every test process gets a private station directory and runtime directory
// before anything can reach the library's own instance, so no test ever sees the
// user's TRACK.SAT or the table of the user's running programs.
struct ProcessIsolation {
    // Both directories are removed by QTemporaryDir when the static object is destroyed at process
    // exit.
    QTemporaryDir home;
    QTemporaryDir runtime;
    ProcessIsolation() {
        setenv("KELMORTH_HOME", home.path().toLocal8Bit().constData(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
    }
};
// A namespace-scope const object is constructed during static initialisation of this file, before
// main runs any test.
const ProcessIsolation g_isolation;

} // namespace

bool tableFileExists(const SharedNames& names, const std::string& name) {
    return access((names.directory + "/" + name).c_str(), F_OK) == 0;
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TestStation::TestStation() : m_names(SharedNames::forStation(m_dir.path())) {
    // The variable is process-wide and the last writer wins, so a second TestStation redirects it.
    // Its destructor then restores the process-wide directory, not the first station's.
    setenv("KELMORTH_HOME", m_dir.path().toLocal8Bit().constData(), 1);
}

TestStation::~TestStation() {
    // Back to the process-wide directory, so later tests never write into a
    // removed one.
    setenv("KELMORTH_HOME", g_isolation.home.path().toLocal8Bit().constData(), 1);
    // These files live under the station's names.directory. unlink of one that is already gone
    // just fails, so it is harmless.
    for (const std::string* name : {&m_names.elementData, &m_names.updateTime, &m_names.lock})
        unlink((m_names.directory + "/" + *name).c_str());
}

std::string TestStation::path() const {
    return m_dir.path().toStdString();
}

std::string TestStation::filePath(const std::string& name) const {
    return path() + "/" + name;
}

void TestStation::writeTrackSat(const std::vector<SatElements>& satellites) const {
    // The skorval:: qualification calls the library's encoder rather than this member of the same
    // name.
    const std::vector<std::uint8_t> bytes = skorval::writeTrackSat(satellites);
    writeFile(filePath("TRACK.SAT"), std::string(bytes.begin(), bytes.end()));
}

std::unique_ptr<OrbitLibrary> TestStation::openLibrary(std::int64_t fixedTime) const {
    // The clock lambda always returns fixedTime, so every library opened with the same value
    // computes identical predictions.
    return std::make_unique<OrbitLibrary>(m_names, [fixedTime] { return fixedTime; });
}

const char* const kRealTwoLineText =
    "NOAA 18\n"
    "1 28654U 05018A   21024.16332206  .00000103  00000-0  80024-4 0  9993\n"
    "2 28654  99.0153  88.3271 0013664 332.4394  27.6052 14.12575396808169\n"
    "NOAA 19\n"
    "1 33591U 09005A   21024.11321805  .00000047  00000-0  50836-4 0  9992\n"
    "2 33591  99.1927  41.1717 0014063 173.6595 186.4756 14.12449631616545\n";

// Only the name and catalogue number differ from NOAA 19, so records built here share one orbit.
SatElements makeRecord(const std::string& name, std::uint32_t catalogueNumber) {
    SatElements e = noaa19();
    setRecordName(e, name);
    setCatalogueNumber(e, catalogueNumber);
    return e;
}

SatElements noaa19() {
    SatElements e{};
    setRecordName(e, "NOAA 19");
    e.catalogueNumber = 33591;
    e.epochYear = 21;
    e.epochDay = 24.11321805;
    // Only catalogueNumber is assigned directly here, while makeRecord goes through
    // setCatalogueNumber.
    e.elementSet = 999;
    e.inclinationDeg = 99.1927;
    e.ascendingNodeDeg = 41.1717;
    e.eccentricity = 0.0014063;
    e.argPerigeeDeg = 173.6595;
    e.meanAnomalyDeg = 186.4756;
    e.meanMotionRevPerDay = 14.12449631;
    e.decayRevPerDay2 = 0.00000047;
    return e;
}

SatElements geostationaryAt(double westLongitudeDeg, double epochDay) {
    // A circular equatorial orbit turning with the Earth: at the epoch the
    // satellite's right ascension is the sidereal angle less its west longitude.
    SatElements e{};
    setRecordName(e, "GEO");
    e.catalogueNumber = 40000;
    e.epochYear = 21;
    e.epochDay = epochDay;
    e.inclinationDeg = 0.0;
    e.eccentricity = 0.0;
    // One revolution per sidereal day keeps the satellite over one longitude. Node, perigee and
    // eccentricity stay zero, so the mean anomaly alone places it.
    e.meanMotionRevPerDay = 1.00273791;
    const double theta = siderealAngleDeg(epochDayNumber(21, epochDay));
    // The result is wrapped into [0, 360). For example, theta 10 with west longitude 180 gives
    // -170 from fmod, and the next step turns that into 190.
    double anomaly = std::fmod(theta - westLongitudeDeg, 360.0);
    if (anomaly < 0)
        anomaly += 360.0;
    e.meanAnomalyDeg = anomaly;
    return e;
}

std::int64_t utcTime(int year, int month, int day, int hour, int minute, int second) {
    // Zero-initialisation leaves the fields after seconds at 0. The result is whatever
    // calendarTimeFromDayNumber returns for that day number.
    SkorvalSystemTime t{};
    t.year = static_cast<std::uint16_t>(year);
    t.month = static_cast<std::uint16_t>(month);
    t.day = static_cast<std::uint16_t>(day);
    t.hour = static_cast<std::uint16_t>(hour);
    t.minute = static_cast<std::uint16_t>(minute);
    t.second = static_cast<std::uint16_t>(second);
    return calendarTimeFromDayNumber(dayNumberFromSystemTime(t));
}

} // namespace skorval::test
