#include "app/AppIcon.h"

#include "platform/linux/DesktopApplicationIcons.h"
#include "platform/linux/IconThemeLookup.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPixmap>

namespace Tavelin {

namespace {

constexpr int ThemeIconSide = 256;

} // namespace

QIcon appIcon()
{
    static const QString name = QStringLiteral("org.tavelin.app");
    const QString beside = QCoreApplication::applicationDirPath()
        + QStringLiteral("/../share/icons/hicolor/scalable/apps/%1.svg").arg(name);
    if (QFileInfo::exists(beside))
        return QIcon(beside);
    // From the desktop's theme, read as every theme icon is: Qt's loader would open whatever
    // a drawing there names, here, on the GUI thread.
    const std::optional<QString> file = IconThemeLookup(QIcon::themeName()).find(name, ThemeIconSide);
    const QImage image = file ? DesktopApplicationIcons::decode(*file, ThemeIconSide, DesktopApplicationIcons::Smaller::AsItIs)
                              : QImage();
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

} // namespace Tavelin
