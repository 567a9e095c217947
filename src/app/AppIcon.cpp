#include "app/AppIcon.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Tavelin {

QIcon appIcon()
{
    static const QString name = QStringLiteral("org.tavelin.app");
    const QString beside = QCoreApplication::applicationDirPath()
        + QStringLiteral("/../share/icons/hicolor/scalable/apps/%1.svg").arg(name);
    if (QFileInfo::exists(beside))
        return QIcon(beside);
    return QIcon::fromTheme(name);
}

} // namespace Tavelin
