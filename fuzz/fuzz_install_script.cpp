// Hostile install scripts (INSTALL.LST).

#include "install/install_script.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Any bytes are copied whole into a QByteArray and handed to the parser. Nothing it returns is
    // looked at.
    installer::parseInstallScript(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
