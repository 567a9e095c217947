#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>

namespace Tavelin::Testing {

// A certificate authority made for one test run with the openssl tool, and a server
// certificate it signed for "localhost" and 127.0.0.1.
class HttpsTestAuthority
{
public:
    // Empty certificates when openssl is missing or fails (isValid() tells).
    HttpsTestAuthority();

    bool isValid() const { return !m_authority.isNull() && !m_serverCertificate.isNull() && !m_serverKey.isNull(); }
    QSslCertificate authority() const { return m_authority; }
    QSslCertificate serverCertificate() const { return m_serverCertificate; }
    QSslKey serverKey() const { return m_serverKey; }

private:
    QTemporaryDir m_folder;
    QSslCertificate m_authority;
    QSslCertificate m_serverCertificate;
    QSslKey m_serverKey;
};

// A loopback HTTPS server for network code under test. Each path answers with a canned
// response; requests are recorded.
class HttpsTestServer : public QObject
{
    Q_OBJECT
public:
    struct Response
    {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        bool declareLength = true;  // send Content-Length; without it the body ends with the connection
        qint64 stallAfter = -1;     // stop sending after this many body bytes and keep the line open
    };

    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query as sent
        QHash<QByteArray, QByteArray> headers; // names lower-cased
    };

    explicit HttpsTestServer(const HttpsTestAuthority &authority, QObject *parent = nullptr);

    bool listen();
    quint16 port() const { return m_server.serverPort(); }
    // https://HOST:PORT/PATH on this server.
    QUrl url(const QString &path, const QString &host = QStringLiteral("localhost")) const;

    void respond(const QString &path, Response response) { m_routes.insert(path, std::move(response)); }
    // Answers every request for the path with what the handler makes of it.
    void respondWith(const QString &path, std::function<Response(const Request &)> handler)
    {
        m_handlers.insert(path, std::move(handler));
    }
    QList<Request> requests() const { return m_requests; }

private:
    void accept();
    void serve(QSslSocket *socket);

    QSslServer m_server;
    QHash<QString, Response> m_routes;
    QHash<QString, std::function<Response(const Request &)>> m_handlers;
    QList<Request> m_requests;
};

} // namespace Tavelin::Testing
