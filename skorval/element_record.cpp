#include "element_record.h"

#include "platform/byte_io.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace skorval {

SatElements emptyRecord() {
    SatElements e{};
    e.epochYear = -1;
    return e;
}

SatElements sunRecord() {
    SatElements e{};
    setRecordName(e, "SUN");
    e.epochYear = 89;
    e.epochDay = 79.63819444;
    e.inclinationDeg = 23.44;
    e.ascendingNodeDeg = 0.0;
    e.eccentricity = 0.01672;
    e.argPerigeeDeg = 282.77;
    e.meanAnomalyDeg = 75.38;
    e.meanMotionRevPerDay = 0.002737909256; // one tropical year
    e.decayRevPerDay2 = 0.0;
    return e;
}

std::string recordName(const SatElements& e) {
    const char* end = std::find(e.name, e.name + sizeof(e.name) - 1, '\0');
    return std::string(e.name, end);
}

void setRecordName(SatElements& e, const std::string& name) {
    std::memset(e.name, 0, sizeof(e.name));
    std::memcpy(e.name, name.data(), std::min(name.size(), sizeof(e.name) - 1));
}

double combinedEpoch(const SatElements& e) {
    return e.epochYear * 1000.0 + e.epochDay;
}

void splitEpoch(double combined, SatElements& e) {
    const double clamped = std::clamp(combined, 0.0, 99999.999999);
    const int year = static_cast<int>(clamped) / 1000;
    e.epochYear = static_cast<std::int16_t>(year);
    e.epochDay = clamped - 1000.0 * year;
}

SatElements readFileRecord(std::span<const std::uint8_t> bytes) {
    platform::ByteReader r(bytes);
    SatElements e{};
    setRecordName(e, r.readFixedText(10));
    e.catalogueNumber = r.readU16le();
    e.epochYear = r.readI16le();
    e.epochDay = r.readF64le();
    e.elementSet = r.readU16le();
    e.inclinationDeg = r.readF64le();
    e.ascendingNodeDeg = r.readF64le();
    e.eccentricity = r.readF64le();
    e.argPerigeeDeg = r.readF64le();
    e.meanAnomalyDeg = r.readF64le();
    e.meanMotionRevPerDay = r.readF64le();
    e.decayRevPerDay2 = r.readF64le();
    if (!r.ok())
        return emptyRecord();
    return e;
}

void writeFileRecord(const SatElements& e, std::vector<std::uint8_t>& out) {
    platform::ByteWriter w;
    w.writeFixedText(recordName(e), 10);
    w.writeU16le(e.catalogueNumber);
    w.writeI16le(e.epochYear);
    w.writeF64le(e.epochDay);
    w.writeU16le(e.elementSet);
    w.writeF64le(e.inclinationDeg);
    w.writeF64le(e.ascendingNodeDeg);
    w.writeF64le(e.eccentricity);
    w.writeF64le(e.argPerigeeDeg);
    w.writeF64le(e.meanAnomalyDeg);
    w.writeF64le(e.meanMotionRevPerDay);
    w.writeF64le(e.decayRevPerDay2);
    const auto& bytes = w.bytes();
    out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace skorval
