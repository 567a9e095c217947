#pragma once

#include "artwork/Cancellation.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QUrl>

#include <QCoro/QCoroTask>

namespace Tavelin {

// How a download ended. The policy errors are this component's own; transport failures
// (time-outs, connection errors, cancellation) keep the network layer's code.
struct ArtworkFetchResult
{
    enum class Error {
        None,
        UnsupportedURL,           // refused by the host policy, nothing was sent
        BadServerResponse,        // not status 200, or a declared length above the limit
        DataLengthExceedsMaximum, // the body grew past the limit
        Transport,                // see networkError
    };

    QByteArray body;
    Error error = Error::None;
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;

    bool ok() const { return error == Error::None; }
    static ArtworkFetchResult failure(Error error, QNetworkReply::NetworkError networkError = QNetworkReply::NoError)
    {
        return {{}, error, networkError};
    }
};

// Downloads the body of one URL with a byte limit. ArtworkHTTP is the real one; tests use
// a fake so that no lookup ever reaches the internet.
class ArtworkFetching
{
public:
    virtual ~ArtworkFetching() = default;
    virtual QCoro::Task<ArtworkFetchResult> data(QUrl url, qint64 maxBytes, CancellationToken token) = 0;
};

} // namespace Tavelin
