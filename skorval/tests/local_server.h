#pragma once
// Web and FTP servers for the download tests: python3's http.server and
// pyftpdlib, serving one directory on 127.0.0.1 only, on a port the system
// chooses. Nothing in these tests ever reaches another address.

#include <QProcess>
#include <QString>

#include <memory>

namespace skorval::test {

class LocalServer {
public:
    enum class Kind { Http, Ftp };

    // Starts a server for the files of dir; nothing (with the reason) when
    // python3 or pyftpdlib is missing or the server does not come up.
    static std::unique_ptr<LocalServer> start(Kind kind, const QString& dir, QString* whyNot);
    ~LocalServer();

    // "http://127.0.0.1:PORT/" or "ftp://127.0.0.1:PORT/".
    QString baseUrl() const;

private:
    LocalServer() = default;
    QProcess m_process;
    Kind m_kind = Kind::Http;
    int m_port = 0;
};

// A loopback port nobody listens on (bound once and let go).
int closedLoopbackPort();

// Makes every download bypass the proxies the environment may name, so that the
// tests talk to 127.0.0.1 directly.
void bypassProxies();

} // namespace skorval::test
