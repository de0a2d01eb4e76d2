/*
 * Serialises satviews' infrared tables: the Meteosat calibration as consecutive little-endian
 * doubles, and the APT temperature and position tables of a group as decimal integer text.
 */
#include "calibration_products.h"

#include "apt_ir_model.h"
#include "meteosat_ir_scale.h"
#include "platform/byte_io.h"

namespace mapgen {

namespace {

template <typename Table> std::string integerLines(const Table& table) {
    std::string text;
    for (std::size_t i = 0; i < table.size(); ++i) {
        text += std::to_string(table[i]);
        // Ten values per line, space-separated, with a newline after every tenth and after the
        // last: 25 values give lines of 10, 10 and 5.
        text += (i % 10 == 9 || i + 1 == table.size()) ? "\n" : " ";
    }
    return text;
}

} // namespace

std::vector<std::uint8_t> buildCalibrationTable() {
    platform::ByteWriter w;
    for (double value : satviews::meteosatCalibrationTable())
        w.writeF64le(value);
    return w.take();
}

std::string buildTemperatureFile(int group) {
    return integerLines(satviews::apt::temperatureTable(group));
}

std::string buildPositionFile(int group) {
    return integerLines(satviews::apt::positionTable(group));
}

} // namespace mapgen
