#pragma once

#include "artwork/ArtworkFetching.h"
#include "artwork/ArtworkHosts.h"

#include <QList>
#include <QSslCertificate>

#include <memory>

class QNetworkAccessManager;

namespace Tavelin {

class Clock;

// The real fetcher: HTTPS to the allow-listed catalog and image hosts only (also after
// every redirect), no cookies, no cache, an identifying User-Agent, status 200 only, time-outs
// for silence and for the whole transfer, and a hard cap on the bytes read.
class ArtworkHTTP final : public ArtworkFetching
{
public:
    struct Options
    {
        ArtworkHosts hosts = ArtworkHosts::standard();
        double idleTimeout = 7;   // seconds without data
        double totalTimeout = 12; // seconds for one transfer
        // Authorities trusted besides the system's (tests use their own).
        QList<QSslCertificate> extraCertificates;
    };

    // "Tavelin/<the project's version> (Linux music artwork lookup)".
    static QByteArray userAgent();

    explicit ArtworkHTTP(Clock &clock);
    ArtworkHTTP(Clock &clock, Options options);
    ~ArtworkHTTP() override;

    QCoro::Task<ArtworkFetchResult> data(QUrl url, qint64 maxBytes, CancellationToken token) override;

    static bool allowed(const QUrl &url, const ArtworkHosts &hosts = ArtworkHosts::standard());

private:
    QNetworkAccessManager &session();

    Clock &m_clock;
    Options m_options;
    std::unique_ptr<QNetworkAccessManager> m_session;
};

} // namespace Tavelin
