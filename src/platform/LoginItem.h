#pragma once

#include <QString>

namespace Tavelin {

// The app's place among the programs the desktop starts at login.
class LoginItem
{
public:
    virtual ~LoginItem() = default;

    // Read from the desktop each time: an entry removed by hand reads as off.
    virtual bool isEnabled() const = 0;
    // Adds or removes the app; returns why that failed, empty when it worked.
    virtual QString setEnabled(bool enabled) = 0;
};

} // namespace Tavelin
