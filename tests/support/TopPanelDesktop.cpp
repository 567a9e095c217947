/*
 * Builds and runs an isolated Xfce desktop for tests. The constructor points a copy of the
 * caller's environment at a temporary home. start() then checks the tools, writes the panel's
 * xfconf file and a launcher entry, and brings up Xvfb, a session bus, the accessibility switch,
 * xfwm4 and xfce4-panel in that order, waiting for a visible sign from each before the next.
 * startDisplay and startBus add DISPLAY and the bus address to m_environment, so everything
 * started afterwards inherits them. Long-lived processes go into m_processes, which the destructor
 * stops in reverse; run() makes short blocking queries in the same environment.
 */
#include "TopPanelDesktop.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>


namespace Tavelin::Testing {

namespace {

// Budget for each single wait in start() and setPanelHeight(); several waits run in sequence, so a
// full start can take a multiple of this before failing.
constexpr int StartTimeoutMs = 20000;

// The panel: a launcher, the applications menu, a clock, an expanding gap, the tray and the
// show-desktop button.
const char *const PanelSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="%1"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="5"/>
        <value type="int" value="6"/>
        <value type="int" value="2"/>
        <value type="int" value="3"/>
        <value type="int" value="4"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="launcher">
      <property name="items" type="array">
        <value type="string" value="marker-tool.desktop"/>
      </property>
    </property>
    <property name="plugin-2" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
    </property>
    <property name="plugin-3" type="string" value="systray"/>
    <property name="plugin-4" type="string" value="showdesktop"/>
    <property name="plugin-5" type="string" value="applicationsmenu"/>
    <property name="plugin-6" type="string" value="clock">
      <property name="mode" type="uint" value="2"/>
      <property name="digital-date-format" type="string" value="Clock"/>
      <property name="digital-time-format" type="string" value="Clock"/>
    </property>
  </property>
</channel>
)";

// Polls every 50 ms until condition holds or timeoutMs has passed; the condition is always checked
// at least once, so a timeout of 0 still succeeds when it already holds. The calling thread
// sleeps, so its event loop does not run meanwhile.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

bool writeFile(const QString &path, const QByteArray &contents)
{
    // Parent directories are created first because the xfconf and applications paths do not exist
    // yet in the fresh home.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Truncate makes a rewrite of an existing file leave none of its older, longer contents
    // behind.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size();
}

} // namespace

TopPanelDesktop::TopPanelDesktop()
{
    // m_home is a fresh temporary directory; the home, the XDG base directories and the runtime
    // directory below all point inside it, so settings, menus and caches never touch the caller's.
    const QString home = m_home.path();
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("HOME"), home);
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    // GLib programs keep their settings in memory instead of the caller's settings store.
    m_environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    // Qt programs started here show their windows on this screen, whatever the caller runs on.
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Toolkits publish their trees on this desktop's accessibility bus.
    m_environment.remove(QStringLiteral("NO_AT_BRIDGE"));
    // Removed so programs neither register with the caller's session manager nor choose a Wayland
    // display over this X screen.
    m_environment.remove(QStringLiteral("SESSION_MANAGER"));
    m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    QDir().mkpath(home + QStringLiteral("/runtime"));
    // Owner-only access (0700), as the XDG base directory rules require of a runtime directory.
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TopPanelDesktop::~TopPanelDesktop()
{
    // Last started, first stopped: the display and the bus go after everything that uses them.
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
        QProcess &process = **it;
        // Processes that already exited, or never started, are skipped.
        if (process.state() == QProcess::NotRunning)
            continue;
        process.terminate();
        // terminate() sends SIGTERM; a process that ignores it for 2 s is killed, so destruction
        // can block about 4 s per process.
        if (!process.waitForFinished(2000)) {
            process.kill();
            process.waitForFinished(2000);
        }
    }
}

// Every failing step sets m_error and returns false; processes already started stay in m_processes
// and are stopped by the destructor, so a failed start needs no cleanup.
bool TopPanelDesktop::start(int panelHeight)
{
    const QStringList programs{QStringLiteral("Xvfb"), QStringLiteral("dbus-daemon"), QStringLiteral("xfwm4"),
                               QStringLiteral("xfce4-panel"), QStringLiteral("xdotool"), QStringLiteral("xprop"),
                               QStringLiteral("gdbus")};
    for (const QString &program : programs) {
        // Looked up on PATH before anything starts, so a missing tool is reported by name instead
        // of as a later timeout.
        if (QStandardPaths::findExecutable(program).isEmpty()) {
            m_error = program + QStringLiteral(" is not installed (scripts/deps.sh installs it)");
            return false;
        }
    }
    // Written before any daemon starts, so the panel reads the layout and height on its first
    // launch.
    writePanelSettings(panelHeight);
    // The entry's Exec runs touch on launcherMark(), so a test knows the launcher fired when that
    // file appears.
    writeFile(m_environment.value(QStringLiteral("XDG_DATA_HOME")) + QStringLiteral("/applications/marker-tool.desktop"),
              "[Desktop Entry]\nType=Application\nName=Marker Tool\nIcon=utilities-terminal\nExec=touch "
                  + launcherMark().toUtf8() + '\n');
    // Display first: the bus is started with DISPLAY already in m_environment, and the services it
    // spawns inherit it.
    if (!startDisplay() || !startBus())
        return false;
    // Toolkits publish their trees only while assistive technologies are on.
    if (!run(QStringLiteral("gdbus"), {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("-d"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("-o"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("-m"), QStringLiteral("org.freedesktop.DBus.Properties.Set"),
                                       QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"), QStringLiteral("<true>")})) {
        // The call goes to the accessibility bus's name on the session bus, which that bus starts
        // on demand; a failure means it could not be started or the property could not be set.
        m_error = QStringLiteral("the accessibility bus did not start");
        return false;
    }
    // xfwm4 runs without its compositor and without registering with a session manager.
    if (!startDaemon(QStringLiteral("xfwm4"), {QStringLiteral("--compositor=off"), QStringLiteral("--sm-client-disable")}))
        return false;
    // The window manager owns the screen's WM_S0 selection once it manages windows.
    const bool managing = waitUntil(
        [this] {
            // Polled until the root window's _NET_SUPPORTING_WM_CHECK names a window; an xprop
            // failure counts as not yet.
            const std::optional<QString> owner = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            return owner && owner->contains(QLatin1String("window id"));
        },
        StartTimeoutMs);
    if (!managing) {
        m_error = QStringLiteral("xfwm4 did not start managing the screen");
        return false;
    }
    if (!startDaemon(QStringLiteral("xfce4-panel"), {QStringLiteral("--sm-client-disable")}))
        return false;
    // The accepted range allows up to 2 pixels beyond the requested height, e.g. 28 accepts a work
    // area top of 28 to 30; the message carries the last reading, -1 if none could be made.
    if (!waitForReservedTop(panelHeight, panelHeight + 2, StartTimeoutMs)) {
        m_error = QStringLiteral("the panel did not reserve its strip (reserved: %1)").arg(reservedTop());
        return false;
    }
    // The tray is a plugin in a process of its own; it hosts StatusNotifierItems once it
    // owns the watcher's name.
    const bool tray = waitUntil(
        [this] {
            const std::optional<QString> owned = run(
                QStringLiteral("gdbus"),
                {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("-d"), QStringLiteral("org.freedesktop.DBus"),
                 QStringLiteral("-o"), QStringLiteral("/"), QStringLiteral("-m"), QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                 QStringLiteral("org.kde.StatusNotifierWatcher")});
            // gdbus prints the reply as a tuple such as (true,), so only the word is looked for.
            return owned && owned->contains(QLatin1String("true"));
        },
        StartTimeoutMs);
    if (!tray) {
        m_error = QStringLiteral("the panel's tray did not start");
        return false;
    }
    return true;
}

// -displayfd 3 has Xvfb pick a free display and write its number and a newline to descriptor 3;
// the shell points that descriptor at displayFile, passed as $1, and exec replaces the shell so
// terminate() reaches Xvfb itself.
bool TopPanelDesktop::startDisplay()
{
    // Xvfb picks a free display and writes its number to a descriptor; the shell points that
    // descriptor at a file.
    const QString displayFile = m_home.filePath(QStringLiteral("display"));
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(m_environment);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(m_home.filePath(QStringLiteral("xvfb.log")));
    process->start(QStringLiteral("/bin/sh"),
                   {QStringLiteral("-c"),
                    QStringLiteral("exec Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp +extension RANDR 3>\"$1\""),
                    QStringLiteral("sh"), displayFile});
    if (!process->waitForStarted()) {
        m_error = QStringLiteral("Xvfb did not start");
        return false;
    }
    // Kept before the wait, so an Xvfb that never reports its number is still stopped by the
    // destructor.
    m_processes.push_back(std::move(process));
    QString display;
    waitUntil(
        [&] {
            QFile file(displayFile);
            if (!file.open(QIODevice::ReadOnly))
                return false;
            const QByteArray contents = file.readAll();
            // The file can exist while still empty or half written; the trailing newline marks the
            // number as complete.
            if (!contents.endsWith('\n'))
                return false;
            display = QString::fromLatin1(contents.trimmed());
            return true;
        },
        StartTimeoutMs);
    // Covers both a timeout of the wait and an empty line.
    if (display.isEmpty()) {
        m_error = QStringLiteral("Xvfb did not report its display");
        return false;
    }
    // Xvfb reports only the number, e.g. 99, so the colon is added to make DISPLAY=:99.
    m_environment.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + display);
    return true;
}

bool TopPanelDesktop::startBus()
{
    auto process = std::make_unique<QProcess>();
    // Services the bus starts (the accessibility bus, xfconfd) inherit this environment.
    process->setProcessEnvironment(m_environment);
    process->setStandardErrorFile(QProcess::nullDevice());
    // --print-address=1 writes the bus address to stdout as one line, and --nofork keeps this
    // QProcess as the daemon so the destructor can stop it.
    process->start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                    QStringLiteral("--print-address=1")});
    QProcess *bus = process.get();
    // Stored before any wait, so a daemon that starts but never prints is still stopped by the
    // destructor.
    m_processes.push_back(std::move(process));
    // waitForReadyRead(50) also paces the polling; the last canReadLine() refuses output that
    // arrived without a complete line.
    if (!bus->waitForStarted() || !waitUntil([bus] { return bus->waitForReadyRead(50) || bus->canReadLine(); }, StartTimeoutMs)
        || !bus->canReadLine()) {
        m_error = QStringLiteral("the session bus did not start");
        return false;
    }
    // trimmed() drops the newline so the address is usable as it stands.
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(bus->readLine()).trimmed());
    return true;
}

bool TopPanelDesktop::startDaemon(const QString &program, const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(m_environment);
    process->setStandardOutputFile(QProcess::nullDevice());
    // Each daemon's stderr goes to its own log in the temporary home, e.g. xfwm4.log, and is
    // deleted with it.
    process->setStandardErrorFile(m_home.filePath(program + QStringLiteral(".log")));
    process->start(program, arguments);
    if (!process->waitForStarted()) {
        m_error = program + QStringLiteral(" did not start");
        return false;
    }
    m_processes.push_back(std::move(process));
    return true;
}

// Neither waits for the start nor reports a failure; the returned pointer is owned by m_processes
// and stays valid until this object is destroyed, and its output is left to the caller to read.
QProcess *TopPanelDesktop::launch(const QString &program, const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(m_environment);
    process->start(program, arguments);
    QProcess *started = process.get();
    // Started after the panel, so stopped before it.
    m_processes.push_back(std::move(process));
    return started;
}

void TopPanelDesktop::writePanelSettings(int panelHeight) const
{
    // %1 in PanelSettings is the panel size, e.g. 28 gives value="28" for panel-1's size.
    writeFile(m_environment.value(QStringLiteral("XDG_CONFIG_HOME"))
                  + QStringLiteral("/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml"),
              QString::fromLatin1(PanelSettings).arg(panelHeight).toUtf8());
}

// Changes the value in the xfconf store without restarting the panel, then waits for the work
// area; false if xfconf-query fails or the reserved top does not settle within the timeout.
bool TopPanelDesktop::setPanelHeight(int panelHeight)
{
    const std::optional<QString> set =
        run(QStringLiteral("xfconf-query"), {QStringLiteral("-c"), QStringLiteral("xfce4-panel"), QStringLiteral("-p"),
                                            QStringLiteral("/panels/panel-1/size"), QStringLiteral("-s"),
                                            QString::number(panelHeight)});
    return set && waitForReservedTop(panelHeight, panelHeight + 2, StartTimeoutMs);
}

QString TopPanelDesktop::launcherMark() const
{
    return m_home.filePath(QStringLiteral("marker-tool-started"));
}

int TopPanelDesktop::reservedTop() const
{
    // -1 when xprop fails or its output holds no x and y, so a caller comparing against a positive
    // range treats it as not ready.
    const std::optional<QString> workArea = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
    if (!workArea)
        return -1;
    // "_NET_WORKAREA(CARDINAL) = x, y, width, height, …" for each workspace; the first one.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("= (-?\\d+), (-?\\d+),")).match(*workArea);
    return match.hasMatch() ? match.captured(2).toInt() : -1;
}

bool TopPanelDesktop::waitForReservedTop(int atLeast, int atMost, int timeoutMs) const
{
    return waitUntil(
        [&] {
            const int reserved = reservedTop();
            // Both bounds are inclusive.
            return reserved >= atLeast && reserved <= atMost;
        },
        timeoutMs);
}

void TopPanelDesktop::useInThisProcess() const
{
    // Meaningful only after start(): DISPLAY and the bus address exist only then, and before it
    // they would be set empty. Only the variables listed here are copied.
    for (const QString &name : {QStringLiteral("DISPLAY"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("HOME"),
                                QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_DATA_HOME"),
                                QStringLiteral("XDG_CACHE_HOME"), QStringLiteral("XDG_RUNTIME_DIR"),
                                QStringLiteral("GSETTINGS_BACKEND")})
        qputenv(name.toLocal8Bit().constData(), m_environment.value(name).toLocal8Bit());
    for (const char *name : {"NO_AT_BRIDGE", "SESSION_MANAGER", "WAYLAND_DISPLAY"})
        qunsetenv(name);
}

// Blocks until the program exits or timeoutMs passes; a program that cannot start, a timeout, a
// crash or a non-zero exit all give nullopt. Only stdout is returned.
std::optional<QString> TopPanelDesktop::run(const QString &program, const QStringList &arguments, int timeoutMs) const
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace Tavelin::Testing
