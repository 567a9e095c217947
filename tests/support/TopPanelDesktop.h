#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Tavelin::Testing {

// A private desktop with a real top panel, for the tests that need one: its own virtual X
// screen (Xvfb, 1440 × 900), its own session bus with the accessibility bus switched on, the
// xfconfd settings daemon, the xfwm4 window manager and xfce4-panel along the top edge with a
// launcher ("Marker Tool", which creates the file launcherMark()), the applications menu, a
// digital clock (showing the word "Clock"), the tray (a StatusNotifierItem host) and a "Show Desktop" button. Nothing of
// the test session is touched: programs run in
// it through environment(), or in the calling process after useInThisProcess().
// Everything it started is stopped when it is destroyed.
class TopPanelDesktop
{
public:
    TopPanelDesktop();
    ~TopPanelDesktop();
    TopPanelDesktop(const TopPanelDesktop &) = delete;
    TopPanelDesktop &operator=(const TopPanelDesktop &) = delete;

    // Starts everything and waits until the panel reserves its strip. Returns false (and
    // says why in error()) when a part is missing or does not come up.
    bool start(int panelHeight);
    QString error() const { return m_error; }

    // Changes the panel's height through its settings, as its preferences dialog does, and
    // waits until the reserved strip follows.
    bool setPanelHeight(int panelHeight);
    // The height the panel keeps windows out of at the top of the screen (_NET_WORKAREA).
    int reservedTop() const;
    // The file the panel's launcher creates when it starts its program.
    QString launcherMark() const;

    QProcessEnvironment environment() const { return m_environment; }
    // Points this process at the desktop (DISPLAY, the bus, HOME…); call before QApplication.
    void useInThisProcess() const;

    // Runs a program on this desktop (xdotool, xprop, gdbus…); its output, or nothing on failure.
    std::optional<QString> run(const QString &program, const QStringList &arguments, int timeoutMs = 10000) const;
    // Starts a program on this desktop and keeps it until the desktop goes.
    QProcess *launch(const QString &program, const QStringList &arguments);

private:
    bool startDisplay();
    bool startBus();
    bool startDaemon(const QString &program, const QStringList &arguments);
    void writePanelSettings(int panelHeight) const;
    bool waitForReservedTop(int atLeast, int atMost, int timeoutMs) const;

    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    std::vector<std::unique_ptr<QProcess>> m_processes;
    QString m_error;
};

} // namespace Tavelin::Testing
