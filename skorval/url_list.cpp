#include "url_list.h"

#include "platform/station_dir.h"

#include <QFile>

namespace skorval {

std::vector<std::string> parseUrlList(std::string_view text) {
    std::vector<std::string> locations;
    while (!text.empty() && locations.size() < kMaxUrlListEntries) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Lists written on other systems end their lines with CR LF.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Longer lines are cut where the reader stops, leaving room for the line
        // end, and their rest is not taken for another location.
        line = line.substr(0, kUrlListLineLimit - 1);
        if (line.size() >= 4)
            locations.emplace_back(line);
    }
    return locations;
}

std::vector<std::string> readUrlList() {
    QFile file(platform::StationDir::filePath(QStringLiteral("URLLIST.TXT")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // 20 lines of 78 characters; anything far beyond is not a location list.
    const QByteArray bytes = file.read(64 * 1024);
    return parseUrlList(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace skorval
