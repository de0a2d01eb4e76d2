#pragma once
// Access to the committed product data for the tests.

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace mapgen::test {

QString dataPath(const QString& name);
std::vector<std::uint8_t> readData(const QString& name);
std::vector<std::string> readLines(const QString& name);

} // namespace mapgen::test
