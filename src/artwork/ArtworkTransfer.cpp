#include "artwork/ArtworkTransfer.h"

#include "platform/Clock.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace Tavelin {

namespace {

constexpr int maxRedirects = 16;
constexpr qint64 initialReservation = 200'000;

using Error = ArtworkFetchResult::Error;

bool isFollowableRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A plain-http redirect target is tried over https instead, all other parts unchanged.
QUrl upgradedToHttps(QUrl url)
{
    if (url.scheme() == QLatin1String("http"))
        url.setScheme(QStringLiteral("https"));
    return url;
}

} // namespace

ArtworkTransfer::ArtworkTransfer(QNetworkAccessManager &session, Clock &clock, Settings settings, qint64 maxBytes,
                                 CancellationToken token)
    : m_session(session)
    , m_settings(std::move(settings))
    , m_maxBytes(maxBytes)
    , m_token(std::move(token))
    , m_idleTimer(clock.createTimer(this))
    , m_totalTimer(clock.createTimer(this))
{
    m_idleTimer->setSingleShot(true);
    m_totalTimer->setSingleShot(true);
    auto timedOut = [this] { finish(ArtworkFetchResult::failure(Error::Transport, QNetworkReply::TimeoutError)); };
    connect(m_idleTimer, &ClockTimer::timeout, this, timedOut);
    connect(m_totalTimer, &ClockTimer::timeout, this, timedOut);
    connect(m_token.state(), &CancellationState::cancelled, this, [this] {
        finish(ArtworkFetchResult::failure(Error::Transport, QNetworkReply::OperationCanceledError));
    });
}

ArtworkTransfer::~ArtworkTransfer()
{
    releaseReply();
}

void ArtworkTransfer::start(const QUrl &url)
{
    m_body.reserve(std::min(m_maxBytes, initialReservation));
    m_totalTimer->start(m_settings.totalTimeout);
    request(url);
}

void ArtworkTransfer::request(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, m_settings.userAgent);
    // Redirects are decided here, nothing is cached and no cookie or credential goes out.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    if (m_settings.tls)
        request.setSslConfiguration(*m_settings.tls);

    m_headChecked = false;
    m_reply = m_session.get(request);
    m_reply->setReadBufferSize(64 * 1024);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &ArtworkTransfer::onHead);
    connect(m_reply, &QNetworkReply::readyRead, this, &ArtworkTransfer::onBody);
    connect(m_reply, &QNetworkReply::finished, this, &ArtworkTransfer::onFinished);
    // The session going away takes its replies with it; the caller still gets an answer.
    connect(m_reply, &QObject::destroyed, this, [this] {
        finish(ArtworkFetchResult::failure(Error::Transport, QNetworkReply::OperationCanceledError));
    });
    m_idleTimer->start(m_settings.idleTimeout);
}

void ArtworkTransfer::onHead()
{
    m_idleTimer->start(m_settings.idleTimeout);
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || m_headChecked)
        return;
    m_headChecked = true;
    const int code = status.toInt();
    if (isFollowableRedirect(code)) {
        followRedirect();
        return;
    }
    // A declared length above the limit fails before any of the body is read.
    const QVariant declared = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (code != 200 || (declared.isValid() && declared.toLongLong() > m_maxBytes))
        finish(ArtworkFetchResult::failure(Error::BadServerResponse));
}

void ArtworkTransfer::onBody()
{
    if (!m_headChecked)
        onHead();
    if (m_done || !m_reply)
        return;
    m_idleTimer->start(m_settings.idleTimeout);
    // Read one byte past the limit at most: that byte alone proves the body too long.
    const QByteArray chunk = m_reply->read(m_maxBytes - m_body.size() + 1);
    if (m_body.size() + chunk.size() > m_maxBytes) {
        finish(ArtworkFetchResult::failure(Error::DataLengthExceedsMaximum));
        return;
    }
    m_body.append(chunk);
    if (m_reply->bytesAvailable() > 0)
        onBody();
}

void ArtworkTransfer::onFinished()
{
    if (m_done || !m_reply)
        return;
    if (!m_headChecked)
        onHead();
    if (m_done || !m_reply)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        const QNetworkReply::NetworkError error = m_reply->error();
        finish(error == QNetworkReply::NoError ? ArtworkFetchResult::failure(Error::BadServerResponse)
                                               : ArtworkFetchResult::failure(Error::Transport, error));
        return;
    }
    onBody();
    if (m_done)
        return;
    if (m_reply->error() != QNetworkReply::NoError) {
        finish(ArtworkFetchResult::failure(Error::Transport, m_reply->error()));
        return;
    }
    finish({m_body, Error::None, QNetworkReply::NoError});
}

// Follows a redirect when its target, moved to https, passes the host policy; otherwise the
// redirect response itself is the answer, which is not a 200.
bool ArtworkTransfer::followRedirect()
{
    const QUrl location = QUrl::fromEncoded(m_reply->rawHeader("Location"), QUrl::StrictMode);
    const QUrl target = upgradedToHttps(m_reply->url().resolved(location));
    if (location.isEmpty() || !target.isValid() || !m_settings.hosts.allows(target)) {
        finish(ArtworkFetchResult::failure(Error::BadServerResponse));
        return false;
    }
    if (++m_redirects > maxRedirects) {
        finish(ArtworkFetchResult::failure(Error::Transport, QNetworkReply::TooManyRedirectsError));
        return false;
    }
    releaseReply();
    request(target);
    return true;
}

void ArtworkTransfer::finish(ArtworkFetchResult result)
{
    if (m_done)
        return;
    m_done = true;
    m_idleTimer->stop();
    m_totalTimer->stop();
    releaseReply();
    Q_EMIT finished(result);
}

void ArtworkTransfer::releaseReply()
{
    if (!m_reply)
        return;
    m_reply->disconnect(this);
    // Deleting the reply ends its transfer. Not abort(): a reply with an HTTP error status
    // has its error pending, and reporting a second one trips a warning inside Qt.
    m_reply->deleteLater();
    m_reply = nullptr;
}

} // namespace Tavelin
