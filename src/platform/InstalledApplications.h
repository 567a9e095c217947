#pragma once

#include <QString>

#include <optional>

namespace Tavelin {

// Facts about the applications installed on the system, looked up by application id.
class InstalledApplications
{
public:
    virtual ~InstalledApplications() = default;
    // The display name the application declares for itself; nothing when the application is
    // not installed or declares none.
    virtual std::optional<QString> displayName(const QString &applicationId) const = 0;
};

} // namespace Tavelin
