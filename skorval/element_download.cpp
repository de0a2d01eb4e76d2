/*
 * Fetches a single URL into memory through libcurl's easy interface. isFetchableUrl screens the
 * address before any transfer begins. downloadUrl then sets up the handle: collect appends the
 * incoming bytes up to the size cap, and reportProgress feeds a DownloadControl when there is one.
 * Once the transfer ends, the result is sorted into an outcome using the libcurl code, the bytes
 * kept and the response status.
 */
#include "element_download.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace skorval {

namespace {

// The same list governs both the first request and every redirect, so a redirect cannot move the
// transfer to another scheme.
constexpr const char* kProtocols = "http,https,ftp";

void initialiseOnce() {
    static std::once_flag once;
    // call_once runs the global initialisation a single time, however many threads start
    // downloads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Shared between downloadUrl and collect through CURLOPT_WRITEDATA.
struct Transfer {
    QByteArray bytes;
    qint64 maxBytes = 0;
    bool overflowed = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // A chunk that would pass the cap is refused whole, not cut to fit. For example, with 100
    // bytes of room left, a 200-byte chunk adds nothing.
    if (transfer->bytes.size() + static_cast<qint64>(n) > transfer->maxBytes) {
        transfer->overflowed = true;
        // Returning fewer bytes than were offered makes libcurl end the transfer with a write
        // error. overflowed records that the cap ended it, not the network.
        return 0; // stops the transfer
    }
    transfer->bytes.append(data, static_cast<qsizetype>(n));
    return n;
}

// libcurl's progress callback: passes the counts on and stops the transfer on a
// cancel.
int reportProgress(void* user, curl_off_t expected, curl_off_t received, curl_off_t, curl_off_t) {
    auto* control = static_cast<DownloadControl*>(user);
    control->received.store(static_cast<qint64>(received), std::memory_order_relaxed);
    // A size of 0 means the server did not announce one, so it is shown as -1.
    control->expected.store(expected > 0 ? static_cast<qint64>(expected) : -1,
                            std::memory_order_relaxed);
    // A non-zero return aborts the transfer with CURLE_ABORTED_BY_CALLBACK, which downloadUrl
    // reports as Cancelled.
    return control->cancel.load(std::memory_order_acquire) ? 1 : 0;
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct UrlDeleter {
    void operator()(CURLU* h) const { curl_url_cleanup(h); }
};

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

bool isFetchableUrl(const std::string& url) {
    if (url.empty())
        return false;
    // Spaces, control characters and non-ASCII bytes are refused before parsing.
    for (unsigned char c : url) {
        if (c <= ' ' || c >= 0x7f)
            return false;
    }
    initialiseOnce();
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    // With flags 0 libcurl guesses no default scheme, so an address without a scheme fails here.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return false;
    char* scheme = nullptr;
    char* host = nullptr;
    bool ok = curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
              curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK;
    if (ok) {
        const std::string s = lower(scheme);
        ok = (s == "http" || s == "https" || s == "ftp") && host[0] != '\0';
    }
    // Both strings are freed whichever of the two look-ups failed.
    curl_free(scheme);
    curl_free(host);
    return ok;
}

Download downloadUrl(const std::string& url, bool text, const DownloadLimits& limits,
                     DownloadControl* control) {
    Download result;
    // The address is checked here again, so a direct caller gets the same screening.
    if (!isFetchableUrl(url)) {
        result.error = "not an http, https or ftp address";
        return result;
    }
    initialiseOnce();
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        result.error = "the internet client cannot start";
        return result;
    }
    CURL* h = easy.get();
    Transfer transfer;
    transfer.maxBytes = limits.maxBytes;
    // The buffer is zeroed so that an empty string means libcurl left no detail; the code's
    // general text is used then.
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    // An error page is not the file asked for.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // One file per session: nothing is kept open after the update.
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    // Stops libcurl from using signals, so the time limits work on any thread.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSec);
    // Less than one byte a second for stallTimeoutSec ends the transfer.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, limits.stallTimeoutSec);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, limits.totalTimeoutSec);
    // This catches a file whose announced size is too large before it arrives; collect catches one
    // that grows past the cap.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, text ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Kelmorth-skorval/" KELMORTH_VERSION);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    if (control) {
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, reportProgress);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, control);
        // The progress callback is called only when NOPROGRESS is 0.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode code = curl_easy_perform(h);
    long response = 0;
    // The response code stays 0 when no response arrived.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response);
    char* scheme = nullptr;
    curl_easy_getinfo(h, CURLINFO_SCHEME, &scheme);
    // The scheme after any redirects is lowered and tested as a prefix, which matches both http
    // and https.
    const bool http = scheme != nullptr && lower(scheme).rfind("http", 0) == 0;

    // The bytes are moved into the result before the outcome is chosen, so BrokenOff keeps what
    // arrived.
    result.bytes = std::move(transfer.bytes);
    if (code == CURLE_OK) {
        result.outcome = Download::Outcome::Complete;
        return result;
    }
    result.error = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
    if (code == CURLE_ABORTED_BY_CALLBACK) {
        result.outcome = Download::Outcome::Cancelled;
        result.bytes.clear();
        return result;
    }
    // Found the file and then lost it: the server had answered with the file
    // (bytes came, or an HTTP success status) before the transfer ended.
    const bool opened = !result.bytes.isEmpty() || transfer.overflowed ||
                        code == CURLE_FILESIZE_EXCEEDED ||
                        (http && response >= 200 && response < 300);
    // For example, a connection broken after 2000 bytes gives BrokenOff. An unknown host, or a 404
    // (refused by FAILONERROR with no bytes), gives NotOpened.
    result.outcome = opened ? Download::Outcome::BrokenOff : Download::Outcome::NotOpened;
    return result;
}

} // namespace skorval
