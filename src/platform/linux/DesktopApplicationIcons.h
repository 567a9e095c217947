#pragma once

#include "platform/ApplicationIcons.h"
#include "platform/linux/IconThemeLookup.h"

#include <QString>

namespace Tavelin {

class InstalledApplications;
class RunningApplications;

// The icon of a running application as its desktop entry names it: the process's application
// id (or, without one, the name of its executable) names the entry, whose Icon is found in the
// icon theme and decoded at the size asked for. Reads files only, so it may run on any thread.
class DesktopApplicationIcons final : public ApplicationIcons
{
public:
    // Icon files larger than this, or wider or taller than MaximumSide, are not decoded.
    static constexpr qint64 MaximumBytes = 8 << 20;
    static constexpr int MaximumSide = 4096;

    // `iconFolders` and `fallbackFolders` as for IconThemeLookup: empty means the standard places.
    DesktopApplicationIcons(const RunningApplications *running, const InstalledApplications *installed,
                            const QString &themeName, const QString &procRoot = QStringLiteral("/proc"),
                            const QStringList &iconFolders = {}, const QStringList &fallbackFolders = {});

    QImage icon(qint64 processId, int pixelSize) const override;
    // Each name is tried as Qt's theme loader tries it: whole, then without its last
    // dash-separated part ("text-x-python", "text-x", "text"). Only plain names, never paths.
    QImage themeIcon(const QStringList &names, int pixelSize) const override;

    // How a picture smaller than the size asked for is given back; drawings are always drawn
    // at that size.
    enum class Smaller { Enlarged, AsItIs };

    // The image in `file` fitted into `pixelSize` square, keeping its proportions; a null image
    // when the file is not a regular, decodable image within the limits.
    static QImage decode(const QString &file, int pixelSize, Smaller smaller = Smaller::Enlarged);

private:
    QStringList candidates(qint64 processId) const;

    const RunningApplications *m_running;
    const InstalledApplications *m_installed;
    IconThemeLookup m_lookup;
    QString m_procRoot;
};

} // namespace Tavelin
