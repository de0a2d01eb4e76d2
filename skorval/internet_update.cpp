#include "internet_update.h"

#include "database_actions.h"
#include "url_list.h"

#include "platform/file_io.h"
#include "platform/station_dir.h"

#include <QDir>
#include <QFile>

#include <span>

namespace skorval {

namespace {

enum class UpdateKind { Amsat, TwoLine, Database };

std::string& lastPath() {
    static std::string path;
    return path;
}

// Keeps what was downloaded as UPDATE.XXX in the station directory, replacing
// whatever stands under that name (a link is replaced, never followed) in one
// step, so the file is always one whole download.
void keepUpdateFile(const QByteArray& bytes) {
    const QString path =
        QDir(platform::StationDir::path()).filePath(QString::fromLatin1(kUpdateFileName));
    const std::span<const std::uint8_t> content(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()),
        static_cast<std::size_t>(bytes.size()));
    if (platform::replaceFileAtomically(path, content))
        lastPath() = QFile::encodeName(path).toStdString();
    else
        lastPath().clear();
}

int replaceDatabase(OrbitLibrary& library, const QByteArray& bytes) {
    // Only a file of exactly 64 records can be a TRACK.SAT; anything else would
    // shift every record after the first fault.
    const std::span<const std::uint8_t> image(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()),
        static_cast<std::size_t>(bytes.size()));
    if (!library.database().replaceAll(image))
        return 0;
    library.saveAndRecompute();
    return 1;
}

} // namespace

std::string lastUpdateFilePath() {
    return lastPath();
}

int internetUpdateAction(OrbitLibrary& library, UserInterface& ui, std::uint32_t flags,
                         const Fetcher& fetch) {
    UpdateKind kind;
    const char* fileName;
    if (flags & SKORVAL_UPDATE_AMSAT) {
        kind = UpdateKind::Amsat;
        fileName = "elements";
    } else if (flags & SKORVAL_UPDATE_TWO_LINE) {
        kind = UpdateKind::TwoLine;
        fileName = "twoline";
    } else if (flags & SKORVAL_UPDATE_DATABASE) {
        kind = UpdateKind::Database;
        fileName = "track.sat";
    } else {
        return 0;
    }
    if (kind == UpdateKind::Database && !ui.confirm(1039, {}, MessageIcon::Exclamation))
        return 0;

    // A location is a directory the default name is appended to, or, with a
    // query in it, a feed's whole address (today's OMM feeds), which is offered
    // as it stands for the text updates: the reader then goes by the content.
    std::vector<std::string> entries;
    for (const std::string& location : readUrlList()) {
        if (location.find('?') == std::string::npos)
            entries.push_back(location + fileName);
        else if (kind != UpdateKind::Database)
            entries.push_back(location);
    }
    const auto url = ui.chooseInternetLocation(entries);
    if (!url)
        return 0;

    const bool text = kind != UpdateKind::Database;
    const std::string address = *url;
    const Download download = ui.runDownload([&fetch, address, text](DownloadControl& control) {
        return fetch ? fetch(address, text) : downloadUrl(address, text, {}, &control);
    });
    // A cancelled download ends the update as a cancelled dialog does.
    if (download.outcome == Download::Outcome::Cancelled)
        return 0;
    if (download.outcome == Download::Outcome::NotOpened) {
        ui.showMessage(1036, {}, MessageIcon::Stop);
        return 0;
    }
    // A transfer that broke off (the connection dropped, or the size cap
    // refused the file) is neither kept nor read: the previous UPDATE.XXX is
    // the last whole download and stays until a new one has come complete, and
    // a cut AMSAT number has no check digit to give it away.
    int updates = 0;
    if (download.outcome == Download::Outcome::Complete) {
        keepUpdateFile(download.bytes);
        if (kind == UpdateKind::Database) {
            updates = replaceDatabase(library, download.bytes);
        } else {
            ProgressSink& progress = ui.openProgress();
            const std::string_view view(download.bytes.constData(),
                                        static_cast<std::size_t>(download.bytes.size()));
            updates = importElementsText(library, view,
                                         kind == UpdateKind::Amsat ? ElementFormat::Amsat
                                                                   : ElementFormat::TwoLine,
                                         progress);
            ui.closeProgress();
        }
    }
    if (updates > 0) {
        ui.showMessage(1037, {}, MessageIcon::Information);
        return 1;
    }
    ui.showMessage(1038, {}, MessageIcon::Exclamation);
    return 0;
}

} // namespace skorval
