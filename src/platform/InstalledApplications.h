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
    // The icon the application declares: an icon theme name or an absolute file path; nothing
    // when the application is not installed or declares none. Any thread; reads files.
    virtual std::optional<QString> iconName(const QString &) const { return std::nullopt; }
};

} // namespace Tavelin
