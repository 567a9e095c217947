#pragma once

#include "artwork/ArtworkFetching.h"
#include "artwork/ArtworkHosts.h"

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>

namespace Tavelin {

class Clock;
class ClockTimer;

// One GET through the artwork network policy: redirects followed by hand (upgraded to
// https and checked against the host list), status 200 only, a byte cap, and a time-out
// for silence and one for the whole transfer. Emits finished() exactly once.
class ArtworkTransfer : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        ArtworkHosts hosts;
        QByteArray userAgent;
        double idleTimeout = 0;  // seconds without data
        double totalTimeout = 0; // seconds for the whole transfer, redirects included
        std::optional<QSslConfiguration> tls;
    };

    ArtworkTransfer(QNetworkAccessManager &session, Clock &clock, Settings settings, qint64 maxBytes,
                    CancellationToken token);
    ~ArtworkTransfer() override;

    void start(const QUrl &url);

Q_SIGNALS:
    void finished(const Tavelin::ArtworkFetchResult &result);

private:
    void request(const QUrl &url);
    void onHead();
    void onBody();
    void onFinished();
    bool followRedirect();
    void finish(ArtworkFetchResult result);
    void releaseReply();

    QNetworkAccessManager &m_session;
    Settings m_settings;
    qint64 m_maxBytes;
    CancellationToken m_token;
    ClockTimer *m_idleTimer;
    ClockTimer *m_totalTimer;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_body;
    int m_redirects = 0;
    bool m_headChecked = false;
    bool m_done = false;
};

} // namespace Tavelin
