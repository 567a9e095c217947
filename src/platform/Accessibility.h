#pragma once

#include "platform/AccessibleElement.h"

#include <QList>
#include <QUrl>

namespace Tavelin {

// The desktop's accessibility layer: whether this process may read and control other
// applications, how to ask for that, and the applications it can reach.
class Accessibility
{
public:
    virtual ~Accessibility() = default;

    // Main thread. Answers without asking the user.
    virtual bool isTrusted() const = 0;
    // Main thread. Asks the desktop to grant the permission; the answer arrives later
    // through isTrusted().
    virtual void promptForTrust() = 0;
    // Main thread. Opens the desktop's accessibility settings; false when none could be opened.
    virtual bool openSettings(const QUrl &url) = 0;

    // Any thread; may block. Every running application in the platform's order, without
    // the given process.
    virtual QList<AccessibleApplication> applications(qint64 excludedProcessId) = 0;
    // Any thread; may block. The status icons registered with the desktop's tray, this
    // process's own included (discovery leaves those out and knows them as its own).
    virtual AccessibleTray trayItems() { return {}; }
};

} // namespace Tavelin
