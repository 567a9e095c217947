#pragma once

#include "platform/RunningApplications.h"

#include <QByteArray>

namespace Tavelin {

// The application id of a process, from what the desktop left behind in /proc: the
// flatpak sandbox's info file, the systemd scope or service the launcher put it in, or the
// desktop file GIO launched it from.
class DesktopProcessApplications final : public RunningApplications
{
public:
    explicit DesktopProcessApplications(const QString &procRoot = QStringLiteral("/proc"));

    std::optional<QString> applicationId(qint64 pid) const override;

    // "app-[launcher-]<id>-<random>.scope" or "app-[launcher-]<id>@<random>.service".
    static std::optional<QString> idFromUnit(const QString &unitName);
    static std::optional<QString> idFromCgroup(const QByteArray &cgroup);
    static std::optional<QString> idFromFlatpakInfo(const QByteArray &info);
    static std::optional<QString> idFromEnvironment(const QByteArray &environ, qint64 pid);

private:
    QByteArray readProcFile(qint64 pid, const QString &name) const;

    QString m_procRoot;
};

} // namespace Tavelin
