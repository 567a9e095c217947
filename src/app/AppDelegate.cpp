#include "app/AppDelegate.h"

#include "app/AppIcon.h"
#include "app/LinuxPlatform.h"
#include "codex/CodexProjects.h"
#include "core/Model.h"
#include "core/PreferenceCatalog.h"
#include "media/UniversalMedia.h"
#include "notch/NotchGeometry.h"
#include "notch/NotchPlacement.h"
#include "notch/NotchPointerController.h"
#include "notch/NotchVisibility.h"
#include "notch/PointerScreenFollower.h"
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
#include "platform/linux/X11FullScreenWatch.h"
#include "platform/linux/X11PanelFocus.h"
#include "platform/linux/X11PanelSurface.h"
#include "ui/NotchPanel.h"
#include "ui/NotchView.h"
#include "ui/kit/CardEnvironment.h"
#include "ui/kit/StatusIconEngine.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QEvent>
#include <QTimer>

#include <algorithm>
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

    m_placement = new NotchPlacement(m_model, m_platform.screens(), m_platform.context().preferences, this);
    // Where the window system gives the whole window clicks, the open window leaves no margin.
    if (!m_surface->inputRegionHonoured())
        m_placement->setExpandedPanelSize(NotchGeometry::CardSize);
    connect(m_placement, &NotchPlacement::frameChanged, this, &AppDelegate::applyPlacement);
    connect(m_placement, &NotchPlacement::screenChanged, this, &AppDelegate::barScreenChanged);
    connect(m_placement, &NotchPlacement::screenChanged, this, &AppDelegate::moveToBarScreen);
    connect(m_placement, &NotchPlacement::screenProblemChanged, this, &AppDelegate::barScreenChanged);
    applyPlacement();

    if (qobject_cast<X11PanelSurface *>(m_surface)) {
        m_fullScreen = new X11FullScreenWatch(this);
        m_fullScreen->start();
    }
    m_pointerScreen = new PointerScreenFollower(m_placement, m_platform.context().clock, [] {
        const QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
        return screen ? screen->name() : QString();
    }, this);
    if (m_fullScreen)
        connect(m_fullScreen, &FullScreenWatch::activeWindowChanged, m_pointerScreen,
                &PointerScreenFollower::noticeActivity);
    m_pointerScreen->noticeActivity();
    m_visibility = new NotchVisibility(m_model, m_platform.context().preferences, m_placement, m_fullScreen, this);
    connect(m_visibility, &NotchVisibility::aboveFullScreenChanged, m_surface, &PanelSurface::setAboveFullScreen);
    m_surface->setAboveFullScreen(m_visibility->aboveFullScreen());
    connect(m_visibility, &NotchVisibility::barShownChanged, this, &AppDelegate::applyVisibility);
    connect(m_visibility, &NotchVisibility::hiddenChanged, this, &AppDelegate::updateStatusMenu);
    applyVisibility();

    m_pointer = new NotchPointerController(m_surface, m_model, m_platform.menus(), m_platform.context().clock, this);
    m_pointer->start();

    subscribeToLayoutChanges();
    createStatusItem();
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
    connect(m_view, &NotchView::dragListUnread, m_surface, &PanelSurface::repeatDragPosition);
}

void AppDelegate::followExpansion(bool expanded)
{
    m_reportCardPaint = expanded && qEnvironmentVariableIntValue("TAVELIN_REPORT_FIRST_PAINT") == 1;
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
    connect(m_model->media(), &UniversalMedia::trackChanged, this, &AppDelegate::positionLater);
    connect(m_model, &Model::enabledModulesChanged, this, &AppDelegate::positionLater);
    positionLater();
}

void AppDelegate::positionLater()
{
    QTimer::singleShot(0, this, [this] { m_placement->update(); });
}

void AppDelegate::createStatusItem()
{
    m_status = m_platform.context().statusBar->createItem(StatusBar::SquareLength);
    m_status->setIcon(StatusIconEngine::icon(QStringLiteral("rectangle.topthird.inset.filled")), QStringLiteral("Tavelin"));
    // The item's own click opens the card; its menu is on the secondary click.
    connect(m_status.get(), &StatusItem::activated, this, &AppDelegate::open);
    updateStatusMenu();
}

void AppDelegate::updateStatusMenu()
{
    if (!m_status)
        return;
    QPointer<AppDelegate> self(this);
    const bool hidden = m_visibility && m_visibility->hidden();
    m_status->setMenu({
        {QStringLiteral("Open Tavelin"), {}, [self] {
             if (self)
                 self->open();
         }, false, appIcon()},
        {hidden ? QStringLiteral("Show Tavelin") : QStringLiteral("Hide Tavelin"), {}, [self, hidden] {
             if (self)
                 self->setBarHidden(!hidden);
         }},
        StatusMenuEntry::separatorEntry(),
        {QStringLiteral("Quit Tavelin"), QStringLiteral("Ctrl+Q"), [self] {
             if (self)
                 self->quit();
         }},
    });
}

void AppDelegate::open()
{
    // Over a full-screen window too: where the window system would stack the panel under it,
    // the panel is told before it is shown.
    if (m_visibility)
        m_visibility->noteOpenedOnRequest();
    m_model->setExpanded(true);
    if (!m_panel)
        return;
    applyVisibility();
    m_panel->raise();
    m_view->focusFirstControl();
    m_surface->takeKeyboard();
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

void AppDelegate::setBarHidden(bool hidden)
{
    m_platform.context().preferences->setBoolean(PreferenceKeys::Hidden, hidden);
}

QString AppDelegate::barScreen() const
{
    return m_placement && m_placement->screen() ? m_placement->screen()->name : QString();
}

QString AppDelegate::screenProblem() const
{
    return m_placement ? m_placement->screenProblem() : QString();
}

bool AppDelegate::barHidden() const
{
    return m_platform.context().preferences->boolean(PreferenceKeys::Hidden).value_or(false);
}

void AppDelegate::quit()
{
    QApplication::quit();
}

void AppDelegate::applyVisibility()
{
    if (!m_panel || !m_visibility)
        return;
    // Out of the way the window is not shown at all: nothing is drawn and no pointer reaches it.
    if (!m_visibility->barShown()) {
        m_panel->hide();
        return;
    }
    if (!m_panel->isVisible()) {
        m_panel->show();
        m_panel->raise();
    }
}

void AppDelegate::moveToBarScreen()
{
    // A layer surface stays on the output it was made for: make it anew on the bar's screen.
    // An X11 window simply moves with its frame.
    QWindow *window = m_panel ? m_panel->windowHandle() : nullptr;
    if (!window || QGuiApplication::platformName() != QLatin1String("wayland"))
        return;
    const QString name = barScreen();
    const QList<QScreen *> screens = QGuiApplication::screens();
    const auto target = std::find_if(screens.cbegin(), screens.cend(),
                                     [&](const QScreen *screen) { return screen->name() == name; });
    if (target == screens.cend() || window->screen() == *target)
        return;
    const bool shown = m_panel->isVisible();
    m_panel->hide();
    window->setScreen(*target);
    if (shown)
        m_panel->show();
}

void AppDelegate::applyPlacement()
{
    if (!m_panel || m_placement->frame().isEmpty())
        return;
    // Over a camera housing the bar covers the top panel, where window managers would not let
    // an ordinary window stay.
    m_surface->setOverPanels(m_placement->overPanels());
    m_panel->setGeometry(m_platform.screens()->toDesktop(m_placement->frame()));
    m_panel->repaint();
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Paint && m_reportCardPaint) {
        m_reportCardPaint = false;
        std::fputs("card-paint\n", stdout);
        std::fflush(stdout);
    }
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
