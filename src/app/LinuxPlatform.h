/*
 * Declares the owner of the Linux desktop services. Each lives in a std::unique_ptr for the whole
 * run, and context() plus a few accessors hand out non-owning pointers to them.
 */
#pragma once

#include "platform/PlatformContext.h"

#include <memory>

namespace Tavelin {

// Declared only, so this header needs no Linux service headers; the out-of-line destructor is
// where these types are complete.
class AtspiAccessibility;
class CanberraSound;
class DesktopApplicationIcons;
class DesktopEntryNames;
class DesktopProcessApplications;
class DesktopUrlOpener;
class FreedesktopFileManager;
class LinuxScreens;
class MenuTracker;
class PipeWireSpectrumCapture;
class PortalAppearance;
class Preferences;
class PreferencesWatcher;
class TrayStatusBar;
class XdgAutostartEntry;

// The Linux implementations of the desktop services, created once for the whole run.
class LinuxPlatform
{
public:
    LinuxPlatform();
    ~LinuxPlatform();

    // Builds a fresh PlatformContext on each call; the context owns nothing.
    PlatformContext context() const;
    LinuxScreens *screens() const { return m_screens.get(); }
    MenuTracker *menus() const { return m_menus.get(); }
    PortalAppearance *appearance() const { return m_appearance.get(); }
    FreedesktopFileManager *fileManager() const { return m_fileManager.get(); }
    Preferences *preferences() const { return m_preferences.get(); }

private:
    // Order matters: construction follows it and destruction reverses it, so no service outlives
    // what it was handed.
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<PreferencesWatcher> m_preferencesWatcher;
    std::unique_ptr<XdgAutostartEntry> m_loginItem;
    std::unique_ptr<CanberraSound> m_sound;
    std::unique_ptr<PortalAppearance> m_appearance;
    std::unique_ptr<DesktopUrlOpener> m_urlOpener;
    std::unique_ptr<FreedesktopFileManager> m_fileManager;
    std::unique_ptr<LinuxScreens> m_screens;
    std::unique_ptr<MenuTracker> m_menus;
    std::unique_ptr<TrayStatusBar> m_statusBar;
    std::unique_ptr<DesktopProcessApplications> m_runningApplications;
    std::unique_ptr<DesktopEntryNames> m_installedApplications;
    std::unique_ptr<DesktopApplicationIcons> m_applicationIcons;
    std::unique_ptr<AtspiAccessibility> m_accessibility;
    std::unique_ptr<PipeWireSpectrumCapture> m_spectrumCapture;
};

} // namespace Tavelin
