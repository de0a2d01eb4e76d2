/*
 * Resolves test data names against the data directory fixed at build time, and reads a file either
 * as raw bytes or as text lines. readLines builds on readData, so a file that cannot be opened
 * gives no bytes and therefore no lines.
 */
#include "data_files.h"

#include <QDir>
#include <QFile>

namespace mapgen::test {

QString dataPath(const QString& name) {
    return QDir(QStringLiteral(KELMORTH_SOURCE_DATA_DIR)).filePath(name);
}

std::vector<std::uint8_t> readData(const QString& name) {
    QFile file(dataPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::vector<std::string> readLines(const QString& name) {
    const auto bytes = readData(name);
    std::vector<std::string> lines;
    std::string current;
    for (std::uint8_t b : bytes) {
        // Only '\n' splits lines, so a '\r' before it stays at the end of the line, and empty
        // lines in the middle are kept.
        if (b == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(b));
        }
    }
    // A last line without a newline is still returned; a trailing newline adds no empty line.
    if (!current.empty())
        lines.push_back(current);
    return lines;
}

} // namespace mapgen::test
