/*
 * Builds a short-lived certificate authority with the openssl tool, and runs a loopback TLS server
 * that answers HTTP/1.1 requests with canned responses or handler results. The authority writes an
 * extension file, makes a self-signed CA, then a server key and request, then signs that request,
 * and loads the files it produced. The server buffers each socket's bytes until a full header
 * block arrives, records the request, and writes the response picked from the handlers first, then
 * the routes, or else a 404.
 */
#include "HttpsTestServer.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>

namespace Tavelin::Testing {

namespace {

bool runOpenssl(const QString &folder, const QStringList &arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    // Waits up to 30 seconds. A timeout, a crash or a nonzero exit code all count as failure.
    return openssl.waitForFinished(30000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    // An unreadable file gives empty bytes, which produce a null certificate or key, so isValid
    // reports false.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

HttpsTestAuthority::HttpsTestAuthority()
{
    const QString dir = m_folder.path();
    const QString extensions = dir + QStringLiteral("/server.ext");
    {
        QFile file(extensions);
        // On any failure the members stay null, which isValid reports.
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write("subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                   "extendedKeyUsage=serverAuth\n");
    }
    // The three runs go in order and stop at the first failure: a self-signed CA valid for two
    // days, then a new server key with a signing request, then the CA signs that request with the
    // extensions.
    const bool made =
        runOpenssl(dir, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                         QStringLiteral("-nodes"), QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                         QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                         QStringLiteral("/CN=Tavelin Test Authority")})
        && runOpenssl(dir, {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                            QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                            QStringLiteral("server.csr"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost")})
        && runOpenssl(dir, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                            QStringLiteral("-CA"), QStringLiteral("ca.pem"), QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                            QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.pem"),
                            QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), extensions});
    if (!made)
        return;
    m_authority = QSslCertificate(fileContents(dir + QStringLiteral("/ca.pem")));
    m_serverCertificate = QSslCertificate(fileContents(dir + QStringLiteral("/server.pem")));
    m_serverKey = QSslKey(fileContents(dir + QStringLiteral("/server.key")), QSsl::Rsa);
}

HttpsTestServer::HttpsTestServer(const HttpsTestAuthority &authority, QObject *parent)
    : QObject(parent)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(authority.serverCertificate());
    tls.setPrivateKey(authority.serverKey());
    // The server requests no certificate from clients.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(tls);
    connect(&m_server, &QSslServer::pendingConnectionAvailable, this, &HttpsTestServer::accept);
}

bool HttpsTestServer::listen()
{
    return m_server.listen(QHostAddress::LocalHost);
}

QUrl HttpsTestServer::url(const QString &path, const QString &host) const
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPort(port());
    url.setPath(path);
    return url;
}

void HttpsTestServer::accept()
{
    while (m_server.hasPendingConnections()) {
        // Entries that are not TLS sockets are skipped.
        auto *socket = qobject_cast<QSslSocket *>(m_server.nextPendingConnection());
        if (!socket)
            continue;
        // Making the server the parent ties each socket's lifetime to the server even when the
        // peer never disconnects.
        socket->setParent(this);
        connect(socket, &QSslSocket::readyRead, this, [this, socket] { serve(socket); });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that arrived before readyRead was connected would otherwise wait until more data
        // came.
        if (socket->bytesAvailable() > 0)
            serve(socket);
    }
}

void HttpsTestServer::serve(QSslSocket *socket)
{
    // Bytes left over from earlier reads are stored on the socket as a dynamic property, so a
    // header block split across reads is joined here.
    QByteArray pending = socket->property("pending").toByteArray() + socket->readAll();
    const qsizetype headEnd = pending.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        socket->setProperty("pending", pending);
        return;
    }
    // Bytes after the blank line stay buffered as the start of the next request on this
    // connection.
    socket->setProperty("pending", pending.mid(headEnd + 4));

    // Splits on LF only, and trimmed then drops the CR. For example, "GET /a?b=1 HTTP/1.1" gives
    // the method GET and the target /a?b=1.
    const QList<QByteArray> lines = pending.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    Request request{requestLine.value(0), requestLine.value(1), {}};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        // Header names are lower-cased, and a repeated name keeps its last value.
        if (colon > 0)
            request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    m_requests.append(request);

    // Routing uses only the path, so /a?b=1 and /a?b=2 get the same response.
    const QString path = QUrl(QString::fromLatin1(request.target)).path();
    const auto handler = m_handlers.constFind(path);
    // A handler wins over a canned route for the same path. With neither, the answer is a 404 that
    // declares its length.
    const Response response = handler != m_handlers.constEnd()
        ? (*handler)(request)
        : m_routes.value(path, Response{404, QByteArrayLiteral("not found"), {}, true, -1});
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Canned\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    if (response.declareLength)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    // Keep-alive is sent only when the body is both length-delimited and sent whole; in every
    // other case the connection is marked to close.
    head += response.declareLength && response.stallAfter < 0 ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";

    socket->write(head);
    // A stalled response sends only its first stallAfter bytes and leaves the socket open. For
    // example, a 100-byte body with stallAfter 10 declares 100 but sends 10, so the client keeps
    // waiting.
    if (response.stallAfter >= 0) {
        socket->write(response.body.left(response.stallAfter));
        return;
    }
    socket->write(response.body);
    // Without Content-Length, closing the connection marks the end of the body.
    if (!response.declareLength)
        socket->disconnectFromHost();
}

} // namespace Tavelin::Testing
