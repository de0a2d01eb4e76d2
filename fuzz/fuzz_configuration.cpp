// Hostile configuration files (.CNF, HALVEX.FLX): the line-pair reader and the
// first pass of a load, which applies the reception settings they carry.

#include "app/configuration_file.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    buffer.open(QIODevice::ReadOnly);
    const app::ConfigurationRead read = app::readConfiguration(buffer);
    app::HalvexSettings settings;
    const app::ConfigurationPlan plan = app::planConfiguration(read.pairs, settings);
    if (plan.geoWindow)
        app::leadingNumbers(*plan.geoWindow, 9);
    return 0;
}
