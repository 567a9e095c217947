#include "platform/linux/LinuxScreens.h"

#include "platform/linux/X11Desktop.h"

#include <QGuiApplication>
#include <QScreen>

namespace Tavelin {

namespace {

// The screen at Qt's desktop origin is the primary one; Qt's own primary is the fallback.
QScreen *originScreen()
{
    const QList<QScreen *> all = QGuiApplication::screens();
    for (QScreen *screen : all) {
        if (screen->geometry().topLeft() == QPoint(0, 0))
            return screen;
    }
    return QGuiApplication::primaryScreen();
}

// The strip a top panel keeps windows out of: where the available area starts below the top.
double reservedTop(const QScreen *screen)
{
    const QRect geometry = screen->geometry();
    const QRect available = screen->availableGeometry();
    if (available.isEmpty() || available.top() <= geometry.top() || available.top() >= geometry.bottom())
        return 0;
    return available.top() - geometry.top();
}

} // namespace

LinuxScreens::LinuxScreens(QObject *parent)
    : Screens(parent)
{
    auto *app = qGuiApp;
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        watch(screen);
        reload();
    });
    connect(app, &QGuiApplication::screenRemoved, this, &LinuxScreens::reload);
    connect(app, &QGuiApplication::primaryScreenChanged, this, &LinuxScreens::reload);
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
    reload();
}

void LinuxScreens::watch(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, &LinuxScreens::reload);
    connect(screen, &QScreen::availableGeometryChanged, this, &LinuxScreens::reload);
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, &LinuxScreens::reload);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, &LinuxScreens::reload);
}

void LinuxScreens::reload()
{
    QScreen *origin = originScreen();
    m_primaryHeight = origin ? origin->geometry().height() : 0;

    // The height a top-docked panel reserves on the primary screen.
    const double reserved = origin ? reservedTop(origin) : 0;
    m_statusBarThickness = reserved > 0 ? reserved : DefaultStatusBarThickness;

    QList<ScreenDescription> screens;
    m_mainIndex = -1;
    const QList<QScreen *> all = QGuiApplication::screens();
    for (QScreen *screen : all) {
        if (screen == QGuiApplication::primaryScreen())
            m_mainIndex = screens.size();
        // No Linux interface reports a camera housing: no inset and no areas beside it.
        ScreenDescription description{fromDesktop(screen->geometry()), 0, std::nullopt, std::nullopt};
        description.reservedTop = reservedTop(screen);
        description.name = screen->name();
        description.model = QStringList{screen->manufacturer(), screen->model()}.join(u' ').trimmed();
        description.devicePixelRatio = screen->devicePixelRatio();
        screens.append(description);
    }
    if (screens == m_screens)
        return;
    m_screens = screens;
    Q_EMIT screensChanged();
}

std::optional<ScreenDescription> LinuxScreens::mainScreen() const
{
    if (m_mainIndex < 0 || m_mainIndex >= m_screens.size())
        return std::nullopt;
    return m_screens.at(m_mainIndex);
}

double LinuxScreens::menuBarStripHeight() const
{
    // Asked of the X server as tavelinctl asks it, so both search the same strip.
    QScreen *origin = originScreen();
    if (!origin)
        return m_statusBarThickness;
    const double ratio = origin->devicePixelRatio();
    const QRect geometry = origin->geometry();
    const QRect device(QPoint(qRound(geometry.x() * ratio), qRound(geometry.y() * ratio)),
                       QSize(qRound(geometry.width() * ratio), qRound(geometry.height() * ratio)));
    const int height = X11Desktop::topPanelHeight(device);
    return height > 0 ? height / ratio : m_statusBarThickness;
}

QRect LinuxScreens::toDesktop(const QRectF &frame) const
{
    return QRectF(frame.x(), m_primaryHeight - frame.y() - frame.height(), frame.width(), frame.height())
        .toAlignedRect();
}

QRectF LinuxScreens::fromDesktop(const QRectF &rect) const
{
    return {rect.x(), m_primaryHeight - rect.y() - rect.height(), rect.width(), rect.height()};
}

} // namespace Tavelin
