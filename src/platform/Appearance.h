#pragma once

#include <QObject>

namespace Tavelin {

enum class ColorScheme { Light, Dark };

// Desktop-wide accessibility and appearance settings, followed live.
class Appearance : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool reduceMotion() const = 0;
    virtual bool reduceTransparency() const = 0;
    virtual ColorScheme colorScheme() const = 0;
    // The compositor blurs what lies behind a window that asks it to.
    virtual bool blursBehindWindows() const { return false; }

Q_SIGNALS:
    void changed();
};

} // namespace Tavelin
