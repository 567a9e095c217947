#pragma once

#include "artwork/ArtworkFetching.h"
#include "platform/Clock.h"

#include <QHash>
#include <QList>
#include <QUrl>

#include <functional>

namespace Tavelin::Testing {

// Stands in for the network: answers each URL from a table after `latency` seconds on the
// given clock, and records when each request went out.
class ArtworkFakeFetcher final : public ArtworkFetching
{
public:
    struct Call
    {
        double at; // clock uptime when the request was made
        QUrl url;
    };

    explicit ArtworkFakeFetcher(Clock &clock)
        : m_clock(clock)
    {
    }

    // The answer for every URL that `matches`, first rule added wins.
    void answer(std::function<bool(const QUrl &)> matches, ArtworkFetchResult result)
    {
        m_rules.append({std::move(matches), std::move(result)});
    }
    void clear() { m_rules.clear(); }

    QList<Call> calls;
    double latency = 0.1;

    QCoro::Task<ArtworkFetchResult> data(QUrl url, qint64 maxBytes, CancellationToken token) override
    {
        calls.append({m_clock.uptime(), url});
        ArtworkFetchResult result = ArtworkFetchResult::failure(ArtworkFetchResult::Error::BadServerResponse);
        for (const Rule &rule : std::as_const(m_rules)) {
            if (rule.matches(url)) {
                result = rule.result;
                break;
            }
        }
        if (result.ok() && result.body.size() > maxBytes)
            result = ArtworkFetchResult::failure(ArtworkFetchResult::Error::DataLengthExceedsMaximum);
        if (!co_await cancellableSleep(m_clock, latency, token))
            co_return ArtworkFetchResult::failure(ArtworkFetchResult::Error::Transport, QNetworkReply::OperationCanceledError);
        co_return result;
    }

private:
    struct Rule
    {
        std::function<bool(const QUrl &)> matches;
        ArtworkFetchResult result;
    };
    Clock &m_clock;
    QList<Rule> m_rules;
};

} // namespace Tavelin::Testing
