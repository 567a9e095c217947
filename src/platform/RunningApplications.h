#pragma once

#include <QString>

#include <optional>

namespace Tavelin {

// Which application a running process belongs to.
class RunningApplications
{
public:
    virtual ~RunningApplications() = default;
    // The application id (bundle identifier) of process pid; nothing when the process does
    // not exist or cannot be attributed to an application.
    virtual std::optional<QString> applicationId(qint64 pid) const = 0;
};

} // namespace Tavelin
