#pragma once

#include <QObject>

namespace Tavelin {

// Whether the compositor blurs what lies behind a window that asks it to, followed live.
class BlurSupport : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool isAvailable() const { return m_available; }

Q_SIGNALS:
    void availableChanged();

protected:
    void setAvailable(bool available)
    {
        if (available == m_available)
            return;
        m_available = available;
        Q_EMIT availableChanged();
    }

private:
    bool m_available = false;
};

} // namespace Tavelin
