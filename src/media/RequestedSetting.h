#pragma once

#include <functional>
#include <optional>
#include <utility>

namespace Tavelin {

// A setting of the player changed from here (its volume, shuffle or repeat). Shows the value
// asked for while the request is on its way, so a second change builds on the first rather than
// on a report that has not caught up; sends one request at a time, keeping only the latest of
// those asked for meanwhile, so the player ends on the last one. Once the player has answered,
// its own report decides again.
template<typename T>
class RequestedSetting
{
public:
    using Send = std::function<void(const T &value)>;
    using Same = std::function<bool(const T &, const T &)>;

    // `send` starts a request; its answer must come back through answered().
    explicit RequestedSetting(Send send, Same same = std::equal_to<T>())
        : m_send(std::move(send))
        , m_same(std::move(same))
    {
    }

    // The value asked for, until the player has answered and reported again; else the player's.
    // Nothing for a player that reports no such setting.
    std::optional<T> shown(const std::optional<T> &reported) const
    {
        if (!reported)
            return std::nullopt;
        return m_requested ? m_requested : reported;
    }

    bool inFlight() const { return m_inFlight; }

    // Sent now, or once the request on its way has been answered.
    void request(const T &value)
    {
        m_requested = value;
        if (m_inFlight) {
            m_queued = value;
            return;
        }
        sendNow(value);
    }

    // The player answered the request sent last; `reported` is what it reports at this moment.
    void answered(bool accepted, const std::optional<T> &reported)
    {
        m_inFlight = false;
        if (const std::optional<T> queued = std::exchange(m_queued, std::nullopt); queued && accepted) {
            sendNow(*queued);
            return;
        }
        // Refused, or already reported back: show what the player says.
        const bool caughtUp = reported && m_requested && m_same(*reported, *m_requested);
        if (!accepted || caughtUp)
            m_requested.reset();
    }

    // A report of the player's state: once no request is on its way, it is what holds.
    void reported()
    {
        if (!m_inFlight)
            m_requested.reset();
    }

    // Requests ended without an answer (the commands were stopped) never answer.
    void forget()
    {
        m_inFlight = false;
        m_queued.reset();
        m_requested.reset();
    }

private:
    void sendNow(const T &value)
    {
        m_inFlight = true;
        m_send(value);
    }

    Send m_send;
    Same m_same;
    std::optional<T> m_requested;
    std::optional<T> m_queued;
    bool m_inFlight = false;
};

} // namespace Tavelin
