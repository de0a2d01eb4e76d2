#pragma once
// Fetching one element file from a web or FTP server (HTTP, HTTPS with verified
// certificates, FTP) through libcurl, with the proxy the user's environment
// names (http_proxy, https_proxy, ftp_proxy, all_proxy, no_proxy).
//
// A download never waits for ever: connecting, a stalled transfer and the whole
// transfer each have a time limit, and the size is capped, so a silent or
// babbling server only ends in a failed download.

#include <QByteArray>

#include <atomic>
#include <string>

namespace skorval {

struct DownloadLimits {
    long connectTimeoutSec = 30;
    // A transfer that moves less than one byte a second for this long has stalled.
    long stallTimeoutSec = 60;
    long totalTimeoutSec = 600;
    // Element files are at most a few megabytes.
    qint64 maxBytes = 16 * 1024 * 1024;
};

struct Download {
    enum class Outcome {
        Complete,
        // The file was found but the transfer ended early (the connection broke,
        // a time limit or the size cap struck); bytes holds what arrived.
        BrokenOff,
        // Not a URL we fetch, the server cannot be reached, or it has no such file.
        NotOpened,
        // The user cancelled it; what arrived is of no use.
        Cancelled,
    };
    Outcome outcome = Outcome::NotOpened;
    QByteArray bytes;
    std::string error; // the client's description of a failure
};

// Between a download running on a thread of its own and the window that shows
// its progress: the window asks it to stop, the download says how far it is.
struct DownloadControl {
    std::atomic<bool> cancel{false};
    std::atomic<qint64> received{0};
    // The size the server announced, or -1.
    std::atomic<qint64> expected{-1};
};

// Whether the text is an absolute http, https or ftp URL; nothing else is fetched.
bool isFetchableUrl(const std::string& url);

// Fetches the URL. Text files come over FTP in ASCII mode; binary files as they
// are. With a control the transfer reports its progress there and ends soon
// after a cancel (the outcome is then Cancelled). May run on any thread.
Download downloadUrl(const std::string& url, bool text, const DownloadLimits& limits = {},
                     DownloadControl* control = nullptr);

} // namespace skorval
