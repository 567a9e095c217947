#include "app/AppDelegate.h"

#include "app/AppIcon.h"
#include "app/LinuxPlatform.h"
#include "codex/CodexProjects.h"
#include "core/Model.h"
#include "core/PreferenceCatalog.h"
#include "media/UniversalMedia.h"
#include "notch/NotchGeometry.h"
#include "notch/NotchPointerController.h"
#include "overflow/MenuOverflow.h"
#include "platform/Clock.h"
#include "platform/PanelSurface.h"
#include "platform/Preferences.h"
#include "platform/StatusItem.h"
#include "platform/linux/FreedesktopFileManager.h"
#include "platform/linux/LinuxScreens.h"
#include "platform/linux/MenuTracker.h"
#include "platform/linux/PanelSurfaces.h"
#include "platform/linux/PortalAppearance.h"
#include "platform/linux/X11PanelFocus.h"
#include "platform/linux/X11PanelSurface.h"
#include "ui/NotchPanel.h"
#include "ui/NotchView.h"
#include "ui/kit/CardEnvironment.h"
#include "ui/kit/StatusIconEngine.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>

namespace Tavelin {

AppDelegate::AppDelegate(LinuxPlatform &platform, QObject *parent)
    : QObject(parent)
    , m_platform(platform)
    , m_model(new Model(platform.context(), this))
{
}

AppDelegate::AppDelegate(LinuxPlatform &platform, std::shared_ptr<ArtworkLookup> artworkLookup, QObject *parent)
    : QObject(parent)
    , m_platform(platform)
    , m_model(new Model(platform.context(), std::move(artworkLookup), this))
{
}

AppDelegate::~AppDelegate()
{
    delete m_panel;
}

void AppDelegate::applicationDidFinishLaunching()
{
    createPanel();
    m_model->overflow()->prepare();
    if (m_model->isEnabled(Pages::Projects))
        m_model->codex()->refresh();
    if (m_model->isEnabled(Pages::Music))
        m_model->media()->start();
    m_model->updateContext();

    QPointer<AppDelegate> self(this);
    m_model->resize = [self](bool expanded) {
        if (self)
            self->position(expanded);
    };
    position(false);
    m_panel->show();
    m_panel->raise();

    m_pointer = new NotchPointerController(m_surface, m_model, m_platform.menus(), m_platform.context().clock, this);
    m_pointer->start();

    subscribeToLayoutChanges();
    createStatusItem();
    connect(m_platform.screens(), &Screens::screensChanged, this, [this] { position(m_model->expanded()); });
}

void AppDelegate::applicationWillTerminate()
{
    if (m_pointer)
        m_pointer->stop();
    m_model->media()->stop();
    m_model->overflow()->shutdown();
}

void AppDelegate::createPanel()
{
    m_panel = new NotchPanel;
    m_view = new NotchView(m_model, m_platform.appearance(), *m_platform.context().clock);
    m_view->environment()->setUrlOpener(m_platform.context().urlOpener);
    m_view->environment()->setFileManager(m_platform.fileManager());
    connect(m_view, &NotchView::quitRequested, this, &AppDelegate::quit);
    m_panel->setView(m_view);
    m_view->installEventFilter(this);
    m_surface = PanelSurfaces::create(m_panel);
    m_surface->setIgnoresMouseEvents(true);
    // A layer surface takes the keyboard through its own interactivity, asked for while the
    // card is open; an X11 window is made the active one when the card opens on request.
    if (qobject_cast<X11PanelSurface *>(m_surface))
        m_focus = new X11PanelFocus(m_panel, this);
    connect(m_model, &Model::expandedChanged, this, &AppDelegate::followExpansion);
    connect(m_view, &NotchView::hitRegionChanged, m_surface, [this](const QRegion &region) {
        m_surface->setInputRegion(region);
        m_surface->setKeyboardInteractive(m_view->frame().expanded);
        applyTransparency();
    });
    connect(m_platform.appearance(), &Appearance::changed, this, &AppDelegate::applyTransparency);
}

void AppDelegate::followExpansion(bool expanded)
{
    if (!expanded && m_focus)
        m_focus->giveBack();
}

void AppDelegate::applyTransparency()
{
    // Without a compositor transparent pixels are black: cut the window to the visible outline.
    // With one, the open card is glass: KWin blurs what lies behind it.
    const NotchFrame frame = m_view->frame();
    const bool opaque = m_platform.appearance()->reduceTransparency();
    m_surface->setBoundingRegion(opaque ? std::optional<QRegion>(frame.hitRegion()) : std::nullopt);
    m_surface->setBlurRegion(!opaque && frame.expanded ? std::optional<QRegion>(frame.hitRegion()) : std::nullopt);
}

void AppDelegate::subscribeToLayoutChanges()
{
    // A track appearing or disappearing, and any change of the enabled modules, reposition the
    // panel once the change has been stored.
    m_hadSnapshot = m_model->media()->snapshot().has_value();
    connect(m_model->media(), &UniversalMedia::snapshotChanged, this, [this] {
        const bool hasSnapshot = m_model->media()->snapshot().has_value();
        if (m_hadSnapshot == hasSnapshot)
            return;
        m_hadSnapshot = hasSnapshot;
        positionLater();
    });
    connect(m_model, &Model::enabledModulesChanged, this, &AppDelegate::positionLater);
    positionLater();
}

void AppDelegate::positionLater()
{
    QTimer::singleShot(0, this, [this] { position(m_model->expanded()); });
}

void AppDelegate::createStatusItem()
{
    m_status = m_platform.context().statusBar->createItem(StatusBar::SquareLength);
    m_status->setIcon(StatusIconEngine::icon(QStringLiteral("rectangle.topthird.inset.filled")), QStringLiteral("Tavelin"));
    // The item's own click opens the card; its menu is on the secondary click.
    connect(m_status.get(), &StatusItem::activated, this, &AppDelegate::open);
    QPointer<AppDelegate> self(this);
    m_status->setMenu({
        {QStringLiteral("Open Tavelin"), {}, [self] {
             if (self)
                 self->open();
         }, false, appIcon()},
        StatusMenuEntry::separatorEntry(),
        {QStringLiteral("Quit Tavelin"), QStringLiteral("Ctrl+Q"), [self] {
             if (self)
                 self->quit();
         }},
    });
}

void AppDelegate::open()
{
    m_model->setExpanded(true);
    if (!m_panel)
        return;
    m_panel->raise();
    m_view->focusFirstControl();
    if (m_focus)
        m_focus->take();
}

void AppDelegate::openPage(const QString &page)
{
    if (!page.isEmpty()) {
        // A name the card does not know shows the Focus page, and is then called that.
        m_model->setManualSelection(true);
        m_model->setSelected(Pages::match(page).value_or(Pages::Focus));
    }
    open();
}

void AppDelegate::close()
{
    m_model->setExpanded(false);
}

void AppDelegate::toggle()
{
    if (m_model->expanded())
        close();
    else
        open();
}

void AppDelegate::quit()
{
    QApplication::quit();
}

void AppDelegate::position(bool expanded)
{
    std::optional<ScreenDescription> screen = m_platform.screens()->primaryScreen();
    if (!screen || !m_panel)
        return;
    const double thickness = m_platform.screens()->statusBarThickness();
    const double cameraWidth = m_platform.context().preferences->number(PreferenceKeys::CameraWidth).value_or(0);
    *screen = NotchGeometry::withCameraHousing(*screen, cameraWidth, thickness);

    m_model->setNativeCameraWidth(NotchGeometry::cameraGap(*screen));
    m_model->setCompactHeight(NotchGeometry::barHeight(*screen, thickness));

    MenuOverflow *overflow = m_model->overflow();
    overflow->expanded = expanded;
    overflow->leftEdge = NotchGeometry::cardLeftEdge(screen->frame);
    if (!expanded)
        overflow->forcedHidden = false;
    overflow->updateHidden();

    // Over a camera housing the bar covers the top panel, where window managers would not let
    // an ordinary window stay.
    m_surface->setOverPanels(m_model->nativeCameraWidth() > 0);
    // Where the window system gives the whole window clicks, the open window leaves no margin.
    const QRectF area = NotchGeometry::placementArea(*screen, m_model->nativeCameraWidth());
    const QSizeF expandedSize =
        m_surface->inputRegionHonoured() ? NotchGeometry::ExpandedPanelSize : NotchGeometry::CardSize;
    const QRectF frame =
        NotchGeometry::panelFrame(area, expanded, m_model->compactWidth(), m_model->compactHeight(), expandedSize);
    m_panel->setGeometry(m_platform.screens()->toDesktop(frame));
    m_panel->repaint();
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        // Benchmarks time start-up from the outside by this line.
        if (qEnvironmentVariableIntValue("TAVELIN_REPORT_FIRST_PAINT") == 1) {
            std::fputs("first-paint\n", stdout);
            std::fflush(stdout);
        }
        QTimer::singleShot(0, this, &AppDelegate::firstPaint);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Tavelin
