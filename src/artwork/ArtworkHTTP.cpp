/*
 * Fetches one allow-listed HTTPS URL for the artwork lookup. Each call checks the host policy and
 * the cancellation token first, builds transfer settings from the options, and hands the work to
 * an ArtworkTransfer. All calls on one object share a single network manager. The call then awaits
 * the transfer's finished() result.
 */
#include "artwork/ArtworkHTTP.h"

#include "artwork/ArtworkTransfer.h"

#include <QNetworkAccessManager>
#include <QSslConfiguration>

#include <QCoro/QCoroSignal>

namespace Tavelin {

ArtworkHTTP::ArtworkHTTP(Clock &clock)
    : ArtworkHTTP(clock, Options())
{
}

ArtworkHTTP::ArtworkHTTP(Clock &clock, Options options)
    : m_clock(clock)
    , m_options(std::move(options))
{
}

ArtworkHTTP::~ArtworkHTTP() = default;

QByteArray ArtworkHTTP::userAgent()
{
    // The version macro is spliced into the literal at compile time.
    return QByteArrayLiteral("Tavelin/" TAVELIN_VERSION " (Linux music artwork lookup)");
}

bool ArtworkHTTP::allowed(const QUrl &url, const ArtworkHosts &hosts)
{
    return hosts.allows(url);
}

// Created on first use; everything runs on the owning thread, so two first calls cannot race.
QNetworkAccessManager &ArtworkHTTP::session()
{
    // Set up once with no cookie jar, no cache and HSTS off; every later call on this object
    // reuses it.
    if (!m_session) {
        m_session = std::make_unique<QNetworkAccessManager>();
        m_session->setCookieJar(nullptr);
        m_session->setCache(nullptr);
        m_session->setStrictTransportSecurityEnabled(false);
    }
    return *m_session;
}

QCoro::Task<ArtworkFetchResult> ArtworkHTTP::data(QUrl url, qint64 maxBytes, CancellationToken token)
{
    // A refused URL ends here, before any request or transfer object exists.
    if (!m_options.hosts.allows(url))
        co_return ArtworkFetchResult::failure(ArtworkFetchResult::Error::UnsupportedURL);
    // An already cancelled lookup reports the network layer's cancellation code without starting a
    // transfer.
    if (token.isCancelled())
        co_return ArtworkFetchResult::failure(ArtworkFetchResult::Error::Transport, QNetworkReply::OperationCanceledError);

    // The TLS field stays empty unless extra authorities are given; then it is the system default
    // configuration plus those certificates.
    ArtworkTransfer::Settings settings{m_options.hosts, userAgent(), m_options.idleTimeout, m_options.totalTimeout, {}};
    if (!m_options.extraCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_options.extraCertificates);
        settings.tls = tls;
    }
    // Deleted later: the transfer's own finished() signal resumes this coroutine.
    auto *transfer = new ArtworkTransfer(session(), m_clock, std::move(settings), maxBytes, std::move(token));
    // The awaiter is made before start(), so finished() is already being listened for when the
    // transfer begins.
    auto finished = qCoro(transfer, &ArtworkTransfer::finished);
    transfer->start(url);
    const ArtworkFetchResult result = co_await std::move(finished);
    transfer->deleteLater();
    co_return result;
}

} // namespace Tavelin
