#pragma once

#include <QIcon>
#include <QString>

#include <functional>

namespace Tavelin {

class Accessibility;
class ApplicationIcons;
class Appearance;
class Clock;
class InstalledApplications;
class LoginItem;
class Preferences;
class RunningApplications;
class Screens;
class SpectrumCapture;
class StatusBar;
class SystemSound;
class UrlOpener;

// The desktop services that the model and its services use. The app fills it with the
// Linux implementations, tests with fakes. Every pointer outlives the objects built from it.
struct PlatformContext
{
    Clock *clock = nullptr;
    Preferences *preferences = nullptr;
    SystemSound *sound = nullptr;
    Appearance *appearance = nullptr;
    UrlOpener *urlOpener = nullptr;
    Screens *screens = nullptr;
    StatusBar *statusBar = nullptr;
    Accessibility *accessibility = nullptr;
    RunningApplications *runningApplications = nullptr;
    InstalledApplications *installedApplications = nullptr;
    LoginItem *loginItem = nullptr;
    ApplicationIcons *applicationIcons = nullptr;
    // Listens to the default output for the live spectrum; absent where it cannot.
    SpectrumCapture *spectrumCapture = nullptr;
    // A status item's image for a symbol of the catalogue (which the drawing layer owns).
    std::function<QIcon(const QString &symbol)> statusIcon;
    // The folder of the app's bundled resources (share/tavelin); empty means the default,
    // ../share/tavelin from the executable.
    QString resourceDirectory;
};

} // namespace Tavelin
