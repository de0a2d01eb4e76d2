/*
 * Runs a python3 child process with an embedded HTTP or FTP server script that serves one
 * directory on 127.0.0.1. The script prints the port the system chose on its first stdout line,
 * and start reads that line. findPython picks an interpreter that can import the modules the
 * script needs. baseUrl builds URLs from the port, and the destructor kills the child.
 * closedLoopbackPort and bypassProxies set up refused-connection tests and direct loopback access.
 */
#include "local_server.h"

#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace skorval::test {

namespace {

// "/broken" announces more than it sends and hangs up, as a dropped connection
// does.
constexpr const char* kHttpServer = R"(
import http.server, os, sys
os.chdir(sys.argv[1])
class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
    def do_GET(self):
        if self.path == '/broken':
            self.send_response(200)
            self.send_header('Content-Length', '5000')
            self.end_headers()
            self.wfile.write(b'NOAA 19\n1 33591U 09005A   21024.11321805  .00000047  00000-0  508')
            self.wfile.flush()
            self.close_connection = True
            return
        super().do_GET()
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

// The served directory becomes the anonymous user's home. Like the HTTP script, this one prints
// its bound port on stdout and flushes it before serving.
constexpr const char* kFtpServer = R"(
import logging, sys
logging.disable(logging.CRITICAL)
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
authorizer = DummyAuthorizer()
authorizer.add_anonymous(sys.argv[1])
FTPHandler.authorizer = authorizer
server = FTPServer(('127.0.0.1', 0), FTPHandler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
)";

// The system's python first: pyftpdlib comes as a Debian package.
QString findPython(bool needFtp) {
    // When python3 on PATH is /usr/bin/python3, the same path is checked twice. That is harmless:
    // the second check only repeats the first.
    QStringList candidates{QStringLiteral("/usr/bin/python3")};
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!onPath.isEmpty())
        candidates << onPath;
    for (const QString& python : candidates) {
        const QString check = needFtp ? QStringLiteral("import pyftpdlib, http.server")
                                      : QStringLiteral("import http.server");
        // execute returns the interpreter's exit code, which is 0 only when every module in check
        // imports. A missing interpreter gives a nonzero code, so the loop moves on.
        if (QProcess::execute(python, {QStringLiteral("-c"), check}) == 0)
            return python;
    }
    return {};
}

} // namespace

// whyNot is written on every failure path without a null check, so callers must pass a valid
// pointer.
std::unique_ptr<LocalServer> LocalServer::start(Kind kind, const QString& dir, QString* whyNot) {
    const QString python = findPython(kind == Kind::Ftp);
    if (python.isEmpty()) {
        *whyNot = kind == Kind::Ftp ? QStringLiteral("python3 with pyftpdlib is not installed")
                                    : QStringLiteral("python3 is not installed");
        return nullptr;
    }
    std::unique_ptr<LocalServer> server(new LocalServer);
    server->m_kind = kind;
    // Only stderr is forwarded to the test's own stderr, so stdout carries nothing but the port
    // line.
    server->m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server->m_process.start(
        python, {QStringLiteral("-c"),
                 QString::fromLatin1(kind == Kind::Ftp ? kFtpServer : kHttpServer), dir});
    // The first readable output is the port line, which the script prints only after binding. So
    // once this wait returns, connections are accepted.
    if (!server->m_process.waitForStarted(10000) || !server->m_process.waitForReadyRead(10000)) {
        *whyNot = QStringLiteral("the test server did not start");
        return nullptr;
    }
    bool ok = false;
    // For example, "43127\n" trimmed gives 43127. On an early return, the unique_ptr deletes the
    // server and the destructor kills the child.
    server->m_port = server->m_process.readLine().trimmed().toInt(&ok);
    if (!ok || server->m_port <= 0) {
        *whyNot = QStringLiteral("the test server gave no port");
        return nullptr;
    }
    return server;
}

LocalServer::~LocalServer() {
    // Waiting after the kill reaps the child, so no zombie is left behind.
    m_process.kill();
    m_process.waitForFinished(5000);
}

QString LocalServer::baseUrl() const {
    return QStringLiteral("%1://127.0.0.1:%2/")
        .arg(m_kind == Kind::Ftp ? QStringLiteral("ftp") : QStringLiteral("http"))
        .arg(m_port);
}

// Port 0 lets the kernel pick a free loopback port, which getsockname reports. The socket never
// listens and is closed at once. If any call fails, the port stays 9.
int closedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    int port = 9; // discard: nothing listens there either
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

void bypassProxies() {
    // Both spellings are set, with overwrite on, so a proxy setting in either case is replaced.
    setenv("no_proxy", "*", 1);
    setenv("NO_PROXY", "*", 1);
}

} // namespace skorval::test
