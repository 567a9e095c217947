/*
 * Tests the Linux lookups that turn a process or an application id into something to show. Display
 * names come from desktop entries, with locale variants, escapes, folder search order and ids that
 * try to leave the applications folder. Application ids come from systemd unit names and, through
 * DesktopProcessApplications, from a process's /proc files. That lookup prefers a process's
 * .flatpak-info over its cgroup and accepts GIO launch variables only for the process they name.
 * Several tests put FIFOs or FIFO-swapping files in place to check that every lookup returns
 * instead of blocking.
 */
#include "TestMain.h"
#include "platform/linux/DesktopEntryFile.h"
#include "platform/linux/DesktopEntryNames.h"
#include "platform/linux/DesktopProcessApplications.h"

#include "TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

// The NUL-separated form of /proc/N/environ.
QByteArray environment(const QByteArrayList &variables)
{
    // Every variable ends in a NUL, the last one included, matching the layout the kernel gives
    // the file.
    return variables.join('\0') + '\0';
}

} // namespace

class DesktopLookupsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void displayName_data();
    void displayName();
    void searchOrderAndHostileIds();
    void idFromUnit_data();
    void idFromUnit();
    void applicationIdFromProc_data();
    void applicationIdFromProc();
    void applicationIdOfARealProcess();
    void applicationIdBehindAFifo();
    void applicationIdOfAProcessWithAFifoRoot();
    void desktopEntrySwappedWithAFifo();
};

void DesktopLookupsTest::displayName_data()
{
    // Each row gives the entry's bytes, the locale to look up in, and the expected Name or none.
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<std::optional<QString>>("name");
    const QByteArray localized = "[Desktop Entry]\nType=Application\nName=Music\nName[de]=Musik\nName[de_AT]=Musi\nGenericName=Player\n";
    QTest::newRow("plain") << localized << QStringLiteral("en_US") << std::optional(QStringLiteral("Music"));
    // de_DE falls back to Name[de]. de_AT.UTF-8 drops its encoding and matches Name[de_AT] ahead
    // of Name[de].
    QTest::newRow("language") << localized << QStringLiteral("de_DE") << std::optional(QStringLiteral("Musik"));
    QTest::newRow("language and country") << localized << QStringLiteral("de_AT.UTF-8") << std::optional(QStringLiteral("Musi"));
    // Only the [Desktop Entry] group counts, so a Name in an action group before it is skipped.
    QTest::newRow("other groups ignored") << QByteArray("[Desktop Action x]\nName=Action\n[Desktop Entry]\nName=Real\n")
                                          << QStringLiteral("C") << std::optional(QStringLiteral("Real"));
    // Without a Name key the result is none, even when GenericName or other names exist.
    QTest::newRow("no Name: no fallback to other keys") << QByteArray("[Desktop Entry]\nGenericName=Player\nX-Name=Other\n")
                                                         << QStringLiteral("C") << std::optional<QString>();
    QTest::newRow("escapes") << QByteArray("[Desktop Entry]\nName=Rock\\sand\\\\Roll\n") << QStringLiteral("C")
                             << std::optional(QStringLiteral("Rock and\\Roll"));
}

void DesktopLookupsTest::displayName()
{
    QFETCH(QByteArray, entry);
    QFETCH(QString, locale);
    QFETCH(std::optional<QString>, name);
    QCOMPARE(DesktopEntryNames::nameIn(entry, locale), name);
}

void DesktopLookupsTest::searchOrderAndHostileIds()
{
    QTemporaryDir home;
    QTemporaryDir system;
    writeFile(home.filePath(QStringLiteral("applications/org.example.Player.desktop")), "[Desktop Entry]\nName=Mine\n");
    writeFile(system.filePath(QStringLiteral("applications/org.example.Player.desktop")), "[Desktop Entry]\nName=System\n");
    writeFile(system.filePath(QStringLiteral("applications/org.example.Other.desktop")), "[Desktop Entry]\nName=Other\n");
    writeFile(system.filePath(QStringLiteral("secret.desktop")), "[Desktop Entry]\nName=Secret\n");
    // Folders are searched in the order given, each through its applications subfolder.
    const DesktopEntryNames names({home.path(), system.path()}, QStringLiteral("C"));
    // The home copy hides the system copy of the same id.
    QCOMPARE(names.displayName(QStringLiteral("org.example.Player")), std::optional(QStringLiteral("Mine")));
    QCOMPARE(names.displayName(QStringLiteral("org.example.Other")), std::optional(QStringLiteral("Other")));
    QCOMPARE(names.displayName(QStringLiteral("org.example.Missing")), std::nullopt);
    // Ids come from other programs: they never climb out of the applications folder.
    QCOMPARE(names.displayName(QStringLiteral("../secret")), std::nullopt);
    // An empty id finds nothing.
    QCOMPARE(names.displayName(QString()), std::nullopt);
}

void DesktopLookupsTest::idFromUnit_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<std::optional<QString>>("id");
    QTest::newRow("scope with launcher") << QStringLiteral("app-gnome-org.gnome.Rhythmbox3-4711.scope") << std::optional(QStringLiteral("org.gnome.Rhythmbox3"));
    QTest::newRow("scope") << QStringLiteral("app-org.vesperweb.native-99.scope") << std::optional(QStringLiteral("org.vesperweb.native"));
    QTest::newRow("service with launcher") << QStringLiteral("app-kde-org.kde.elisa@a1b2.service") << std::optional(QStringLiteral("org.kde.elisa"));
    // \x2d is the unit-name escape for a dash and is unescaped in the id.
    QTest::newRow("escaped dash") << QStringLiteral("app-gnome-my\\x2dplayer-12.scope") << std::optional(QStringLiteral("my-player"));
    // Units that are not app units, lack an instance, or have more dash parts than launcher, id
    // and instance allow all give no id.
    QTest::newRow("service without instance") << QStringLiteral("app-org.example.Player.service") << std::optional<QString>();
    QTest::newRow("session scope") << QStringLiteral("session-2.scope") << std::optional<QString>();
    QTest::newRow("slice") << QStringLiteral("app.slice") << std::optional<QString>();
    QTest::newRow("too many parts") << QStringLiteral("app-a-b-c-1.scope") << std::optional<QString>();
}

void DesktopLookupsTest::idFromUnit()
{
    QFETCH(QString, unit);
    QFETCH(std::optional<QString>, id);
    QCOMPARE(DesktopProcessApplications::idFromUnit(unit), id);
}

void DesktopLookupsTest::applicationIdFromProc_data()
{
    QTest::addColumn<QByteArray>("flatpakInfo");
    QTest::addColumn<QByteArray>("cgroup");
    QTest::addColumn<QByteArray>("environ");
    QTest::addColumn<std::optional<QString>>("id");
    const QByteArray scope = "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-org.example.Cgroup-5.scope\n";
    // Both a .flatpak-info and a matching cgroup exist here, and the .flatpak-info name wins.
    QTest::newRow("flatpak first") << QByteArray("[Application]\nname=org.example.Flatpak\n") << scope << QByteArray() << std::optional(QStringLiteral("org.example.Flatpak"));
    QTest::newRow("cgroup") << QByteArray() << scope << QByteArray() << std::optional(QStringLiteral("org.example.Cgroup"));
    // GIO variables count only when GIO_LAUNCHED_DESKTOP_FILE_PID is the process's own pid, 321.
    // The id is then the desktop file's name without its folder and .desktop suffix.
    QTest::newRow("launched by GIO as this process") << QByteArray() << QByteArray("0::/user.slice/session-2.scope\n")
                                                     << environment({"A=1", "GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/org.example.Gio.desktop", "GIO_LAUNCHED_DESKTOP_FILE_PID=321"})
                                                     << std::optional(QStringLiteral("org.example.Gio"));
    // Pid 320 says another process was launched and this one only inherited the variables, so
    // there is no id.
    QTest::newRow("inherited GIO variables") << QByteArray() << QByteArray()
                                             << environment({"GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/org.example.Gio.desktop", "GIO_LAUNCHED_DESKTOP_FILE_PID=320"})
                                             << std::optional<QString>();
    QTest::newRow("nothing") << QByteArray() << QByteArray("0::/init.scope\n") << QByteArray() << std::optional<QString>();
}

void DesktopLookupsTest::applicationIdFromProc()
{
    QFETCH(QByteArray, flatpakInfo);
    QFETCH(QByteArray, cgroup);
    QFETCH(QByteArray, environ);
    QFETCH(std::optional<QString>, id);
    QTemporaryDir proc;
    // The fake /proc holds only pid 321, with a root folder inside it for the .flatpak-info file.
    const QString process = proc.filePath(QStringLiteral("321"));
    QDir().mkpath(process + QLatin1String("/root"));
    if (!flatpakInfo.isEmpty())
        writeFile(process + QLatin1String("/root/.flatpak-info"), flatpakInfo);
    writeFile(process + QLatin1String("/cgroup"), cgroup);
    writeFile(process + QLatin1String("/environ"), environ);
    const DesktopProcessApplications applications(proc.path());
    QCOMPARE(applications.applicationId(321), id);
    // An absent pid and pid 0 both give none.
    QCOMPARE(applications.applicationId(322), std::nullopt);
    QCOMPARE(applications.applicationId(0), std::nullopt);
}

void DesktopLookupsTest::applicationIdOfARealProcess()
{
    QProcess child;
    // $$ is the shell's pid, and exec keeps that pid for sleep, so the variables name the process
    // itself.
    child.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE_PID=$$ "
                                                      "GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/org.vesperweb.native.desktop "
                                                      "exec sleep 30")});
    QVERIFY(child.waitForStarted());
    // Default-constructed, it reads the real /proc.
    const DesktopProcessApplications applications;
    // The child's own cgroup may name the test runner's scope; GIO's variables are the fallback.
    QTRY_VERIFY(applications.applicationId(child.processId()).has_value());
    const std::optional<QString> id = applications.applicationId(child.processId());
    // Expected id: the test's own cgroup application id when it has one, since the child shares
    // that cgroup, and otherwise the id from the GIO variables.
    const QString ownId = DesktopProcessApplications::idFromCgroup([] {
                              QFile self(QStringLiteral("/proc/self/cgroup"));
                              return self.open(QIODevice::ReadOnly) ? self.readAll() : QByteArray();
                          }())
                              .value_or(QStringLiteral("org.vesperweb.native"));
    QCOMPARE(*id, ownId);
    child.kill();
    child.waitForFinished();
    // Once the child has been killed and reaped, the lookup returns none.
    QCOMPARE(applications.applicationId(child.processId()), std::nullopt);
}

void DesktopLookupsTest::applicationIdBehindAFifo()
{
    // Each file the lookup reads is, in turn, a FIFO nobody writes to.
    for (const QString &name : {QStringLiteral("root/.flatpak-info"), QStringLiteral("cgroup"), QStringLiteral("environ")}) {
        QTemporaryDir proc;
        writeFile(proc.filePath(QStringLiteral("321/cgroup")), "0::/user.slice/app.slice/app-gnome-org.example.Cgroup-5.scope\n");
        // Clears any regular file at that name so the FIFO can take its place.
        QFile::remove(proc.filePath(QStringLiteral("321/") + name));
        const QString fifo = proc.filePath(QStringLiteral("321/") + name);
        QVERIFY(makeFifo(fifo));
        const DesktopProcessApplications applications(proc.path());
        std::optional<QString> id;
        QVERIFY2(returnsWhileFifosWait([&] { id = applications.applicationId(321); }, {fifo}), qPrintable(name));
        // A FIFO cgroup hides the only source of the id, so the result is none. A FIFO
        // .flatpak-info or environ is passed over and the cgroup still gives the id.
        QCOMPARE(id, name == QLatin1String("cgroup") ? std::nullopt : std::optional(QStringLiteral("org.example.Cgroup")));
    }
}

void DesktopLookupsTest::applicationIdOfAProcessWithAFifoRoot()
{
    // What any user can make: a process in its own user namespace, chrooted into a folder
    // whose /.flatpak-info is a FIFO.
    QTemporaryDir root;
    QVERIFY(makeFifo(root.filePath(QStringLiteral(".flatpak-info"))));
    QProcess child;
    // unshare -Ur maps the user to root in a new user namespace, which allows the chroot. The
    // child prints ready and then waits on stdin to stay alive.
    child.start(QStringLiteral("unshare"), {QStringLiteral("-Ur"), QStringLiteral("python3"), QStringLiteral("-c"),
                                            QStringLiteral("import os, sys; os.chroot(sys.argv[1]); os.chdir('/'); "
                                                           "print('ready', flush=True); sys.stdin.read()"),
                                            root.path()});
    if (!child.waitForReadyRead(10000) || !child.readAll().startsWith("ready"))
        QSKIP("unprivileged user namespaces are not available here");
    const QString fifo = QStringLiteral("/proc/%1/root/.flatpak-info").arg(child.processId());
    // Seen through /proc/N/root, the FIFO exists but isn't a regular file.
    QVERIFY(QFileInfo(fifo).isFile() == false && QFileInfo::exists(fifo));
    const DesktopProcessApplications applications;
    QVERIFY(returnsWhileFifosWait([&] { (void)applications.applicationId(child.processId()); }, {fifo}));
    // Closing stdin ends the child's read, so it exits.
    child.closeWriteChannel();
    QVERIFY(child.waitForFinished());
}

void DesktopLookupsTest::desktopEntrySwappedWithAFifo()
{
    // A player's desktop entry that another program keeps replacing with a FIFO.
    QTemporaryDir folder;
    FileFifoSwapper swapper(folder.filePath(QStringLiteral("player.desktop")), "[Desktop Entry]\nName=Player\n");
    QVERIFY(swapper.ready());
    int entries = 0;
    std::atomic<int> rounds = 0;
    QVERIFY(returnsWhileFifosWait(
        [&] {
            for (int i = 0; i < 20000; ++i, ++rounds) {
                // Always the first of the swapper's paths, whichever kind of file is there at that
                // moment.
                const std::optional<DesktopEntryFile> entry = DesktopEntryFile::read(swapper.paths().constFirst());
                entries += entry && entry->value(QStringLiteral("Desktop Entry"), QStringLiteral("Name")) == QLatin1String("Player");
            }
        },
        swapper.paths(), &rounds));
    // At least one read must have found the real entry, so a swap never makes every read fail.
    QVERIFY(entries > 0);
}

TAVELIN_TEST_GUILESS_MAIN(DesktopLookupsTest)
#include "tst_desktoplookups.moc"
