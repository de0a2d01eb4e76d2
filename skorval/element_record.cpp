/*
 * Builds, reads and converts SatElements records, and lays them out in TRACK.SAT. The two
 * catalogue fields are handled together: a 16-bit field, and four bytes used only for numbers
 * above kMaxShortCatalogueNumber. TRACK.SAT holds fixed-size little-endian records for the
 * satellite slots, which writeTrackSat always pads to the full count. An optional block of 32-bit
 * catalogue numbers follows, written only when some number needs it. readTrackSat is the mirror
 * image of writeTrackSat.
 */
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

// The catalogue number stays 0 in both fields.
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
    // The search stops one byte short of the array's end, so an unterminated name gives at most
    // that many characters.
    const char* end = std::find(e.name, e.name + sizeof(e.name) - 1, '\0');
    return std::string(e.name, end);
}

void setRecordName(SatElements& e, const std::string& name) {
    // The array is cleared first and at most its size less one byte is copied, so the name stays
    // terminated. Longer names are cut short.
    std::memset(e.name, 0, sizeof(e.name));
    std::memcpy(e.name, name.data(), std::min(name.size(), sizeof(e.name) - 1));
}

std::uint32_t catalogueNumber(const SatElements& e) {
    const std::uint32_t full = std::uint32_t(e.fullCatalogueNumber[0]) |
                               std::uint32_t(e.fullCatalogueNumber[1]) << 8 |
                               std::uint32_t(e.fullCatalogueNumber[2]) << 16 |
                               std::uint32_t(e.fullCatalogueNumber[3]) << 24;
    // The four bytes are read least significant first and win when they are non-zero. For example,
    // the bytes 0x70 0x11 0x01 0x00 give 70000.
    return full != 0 ? full : e.catalogueNumber;
}

void setCatalogueNumber(SatElements& e, std::uint32_t number) {
    const bool large = number > kMaxShortCatalogueNumber;
    // Only one field is non-zero: a large number clears the 16-bit field, and a small one clears
    // the four bytes.
    e.catalogueNumber = large ? 0 : static_cast<std::uint16_t>(number);
    const std::uint32_t full = large ? number : 0;
    for (int i = 0; i < 4; ++i)
        e.fullCatalogueNumber[i] = static_cast<std::uint8_t>(full >> (8 * i));
}

double combinedEpoch(const SatElements& e) {
    // The year and day are packed into one number; for example, year 24 and day 15.5 give 24015.5.
    return e.epochYear * 1000.0 + e.epochDay;
}

void splitEpoch(double combined, SatElements& e) {
    // The inverse of combinedEpoch, clamped first: 24015.5 splits back to year 24 and day 15.5. An
    // empty record's -1000 becomes 0, which gives year 0 and day 0.
    const double clamped = std::clamp(combined, 0.0, 99999.999999);
    const int year = static_cast<int>(clamped) / 1000;
    e.epochYear = static_cast<std::int16_t>(year);
    e.epochDay = clamped - 1000.0 * year;
}

SatElements readFileRecord(std::span<const std::uint8_t> bytes) {
    platform::ByteReader r(bytes);
    SatElements e{};
    // The reads follow the file layout field by field. fullCatalogueNumber stays zero here;
    // readTrackSat fills it from the catalogue block.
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
    // Any short read gives an empty record instead of a partly filled one.
    if (!r.ok())
        return emptyRecord();
    return e;
}

void writeFileRecord(const SatElements& e, std::vector<std::uint8_t>& out) {
    platform::ByteWriter w;
    w.writeFixedText(recordName(e), 10);
    // Only the 16-bit field is written, so a large number goes out as 0 here and reaches the file
    // only through the catalogue block.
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

std::vector<std::uint8_t> writeTrackSat(std::span<const SatElements> satellites) {
    std::vector<std::uint8_t> out;
    out.reserve(kTrackSatBytes + kCatalogueBlockBytes);
    const std::size_t count = std::min<std::size_t>(satellites.size(), kSlotCount - 1);
    bool anyLarge = false;
    for (std::size_t k = 0; k < count; ++k) {
        writeFileRecord(satellites[k], out);
        anyLarge = anyLarge || catalogueNumber(satellites[k]) > kMaxShortCatalogueNumber;
    }
    // The output is padded with empty records up to the full slot count; records beyond that count
    // are not written.
    for (std::size_t k = count; k + 1 < kSlotCount; ++k)
        writeFileRecord(emptyRecord(), out);
    // The block is added only when some number exceeds the short range, so other files keep the
    // plain size.
    if (anyLarge) {
        platform::ByteWriter w;
        for (std::size_t k = 0; k + 1 < kSlotCount; ++k) {
            const std::uint32_t n = k < count ? catalogueNumber(satellites[k]) : 0;
            // Each record gets one 32-bit entry, which is 0 wherever the 16-bit field already
            // holds the number.
            w.writeU32le(n > kMaxShortCatalogueNumber ? n : 0);
        }
        out.insert(out.end(), w.bytes().begin(), w.bytes().end());
    }
    return out;
}

std::size_t readTrackSat(std::span<const std::uint8_t> bytes, std::span<SatElements> satellites) {
    const std::size_t records =
        std::min({bytes.size() / kFileRecordBytes, satellites.size(), std::size_t(kSlotCount - 1)});
    for (std::size_t k = 0; k < records; ++k)
        satellites[k] = readFileRecord(bytes.subspan(k * kFileRecordBytes, kFileRecordBytes));
    // The catalogue block is read only when the file has exactly the size of records plus block.
    if (bytes.size() == kTrackSatBytes + kCatalogueBlockBytes) {
        platform::ByteReader r(bytes.subspan(kTrackSatBytes));
        for (std::size_t k = 0; k < records; ++k) {
            const std::uint32_t n = r.readU32le();
            // Only a number the 16-bit field could not hold belongs here; the
            // record's own field wins over anything else.
            if (r.ok() && n > kMaxShortCatalogueNumber && n <= kMaxCatalogueNumber &&
                satellites[k].catalogueNumber == 0)
                setCatalogueNumber(satellites[k], n);
        }
    }
    return records;
}

} // namespace skorval
