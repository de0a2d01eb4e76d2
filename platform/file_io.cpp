#include "file_io.h"

#include <QSaveFile>

namespace platform {

bool writeFileAtomically(const QString& path, std::span<const std::uint8_t> bytes, QString* error) {
    QSaveFile file(path);
    const auto size = static_cast<qint64>(bytes.size());
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes.data()), size) != size || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace platform
