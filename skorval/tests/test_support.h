#pragma once
// Shared pieces of the orbit library tests: a private station directory (and so
// a table of its own) for each test, element records and fixed clocks.

#include "skorval/element_record.h"
#include "skorval/orbit_library.h"

#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace skorval::test {

// A fresh station directory (KELMORTH_HOME), whose shared table no other test or
// process uses. The directory goes when the object does.
class TestStation {
public:
    TestStation();
    ~TestStation();
    const SharedNames& names() const { return m_names; }
    std::string path() const;
    std::string filePath(const std::string& name) const;
    // Writes TRACK.SAT with the given records in slots 1.. and empty slots after.
    void writeTrackSat(const std::vector<SatElements>& satellites) const;
    std::unique_ptr<OrbitLibrary> openLibrary(std::int64_t fixedTime) const;

private:
    QTemporaryDir m_dir;
    SharedNames m_names;
};

// Whether one of the shared table's files is there.
bool tableFileExists(const SharedNames& names, const std::string& name);
void writeFile(const std::string& path, const std::string& text);
std::string readFile(const std::string& path);

SatElements makeRecord(const std::string& name, std::uint32_t catalogueNumber);

// Real two-line sets of NOAA 18 and NOAA 19 from 24 January 2021, with name lines.
extern const char* const kRealTwoLineText;

// Real element sets (NOAA 19 on 24 January 2021; a geostationary satellite).
SatElements noaa19();
SatElements geostationaryAt(double westLongitudeDeg, double epochDay);

// Calendar time of a UTC date.
std::int64_t utcTime(int year, int month, int day, int hour, int minute, int second);

} // namespace skorval::test
