/*
 * Builds every Linux desktop service once and lends them out. context() fills a PlatformContext
 * with raw pointers to the owned objects, plus the process-wide SystemClock and the address of
 * StatusIconEngine::icon. Those pointers stay valid only while this LinuxPlatform lives. The
 * watcher, the menu tracker and the file manager are not in the context; the latter two are
 * reached through accessors.
 */
#include "app/LinuxPlatform.h"

#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "platform/PreferencesWatcher.h"
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/CanberraSound.h"
#include "platform/linux/DesktopApplicationIcons.h"
#include "platform/linux/DesktopEntryNames.h"
#include "platform/linux/DesktopProcessApplications.h"
#include "platform/linux/DesktopUrlOpener.h"
#include "platform/linux/FreedesktopFileManager.h"
#include "platform/linux/LinuxScreens.h"
#include "platform/linux/MenuTracker.h"
#include "platform/linux/PipeWireSpectrumCapture.h"
#include "platform/linux/PortalAppearance.h"
#include "platform/linux/TrayStatusBar.h"
#include "platform/linux/XdgAutostartEntry.h"
#include "ui/kit/StatusIconEngine.h"

#include <QCoreApplication>
#include <QIcon>

namespace Tavelin {

// Members are built in declaration order, which this list follows. Each service handed a pointer
// (watcher, file manager, status bar, icons, accessibility) comes after what it points to, and so
// is destroyed before it. The icons take the icon theme name as it is at construction.
LinuxPlatform::LinuxPlatform()
    : m_preferences(std::make_unique<Preferences>(Preferences::defaultPath()))
    , m_preferencesWatcher(std::make_unique<PreferencesWatcher>(m_preferences.get()))
    , m_loginItem(std::make_unique<XdgAutostartEntry>(QCoreApplication::applicationFilePath()))
    , m_sound(std::make_unique<CanberraSound>())
    , m_appearance(std::make_unique<PortalAppearance>())
    , m_urlOpener(std::make_unique<DesktopUrlOpener>())
    , m_fileManager(std::make_unique<FreedesktopFileManager>(m_urlOpener.get()))
    , m_screens(std::make_unique<LinuxScreens>())
    , m_menus(std::make_unique<MenuTracker>())
    , m_statusBar(std::make_unique<TrayStatusBar>(m_screens.get()))
    , m_runningApplications(std::make_unique<DesktopProcessApplications>())
    , m_installedApplications(std::make_unique<DesktopEntryNames>())
    , m_applicationIcons(std::make_unique<DesktopApplicationIcons>(m_runningApplications.get(),
                                                                   m_installedApplications.get(), QIcon::themeName()))
    , m_accessibility(std::make_unique<AtspiAccessibility>(m_applicationIcons.get()))
    , m_spectrumCapture(std::make_unique<PipeWireSpectrumCapture>())
{
}

// Defined here, where every owned type is complete, as std::unique_ptr needs in order to delete
// them.
LinuxPlatform::~LinuxPlatform() = default;

PlatformContext LinuxPlatform::context() const
{
    PlatformContext context;
    context.clock = &SystemClock::instance();
    context.preferences = m_preferences.get();
    context.sound = m_sound.get();
    context.appearance = m_appearance.get();
    context.urlOpener = m_urlOpener.get();
    context.screens = m_screens.get();
    context.statusBar = m_statusBar.get();
    context.accessibility = m_accessibility.get();
    context.runningApplications = m_runningApplications.get();
    context.installedApplications = m_installedApplications.get();
    context.loginItem = m_loginItem.get();
    context.applicationIcons = m_applicationIcons.get();
    context.spectrumCapture = m_spectrumCapture.get();
    context.statusIcon = &StatusIconEngine::icon;
    return context;
}

} // namespace Tavelin
