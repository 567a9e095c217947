// The native bar on headless sway, under sway's own top bar; and the shortcut through the
// desktop portal, which sway lacks but a test portal provides.
#include "NativePanelTest.h"
#include "TestMain.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Tavelin::Testing;

namespace {

bool swaymsg(const QString &command)
{
    QProcess swaymsg;
    swaymsg.start(QStringLiteral("swaymsg"), {command});
    return swaymsg.waitForFinished(5000) && swaymsg.exitCode() == 0;
}

// One output as grim sees it, at the output's own scale.
std::optional<QImage> outputShot(const QString &output)
{
    QProcess grim;
    grim.start(QStringLiteral("grim"), {QStringLiteral("-t"), QStringLiteral("png"), QStringLiteral("-o"), output, QStringLiteral("-")});
    if (!grim.waitForFinished(10000) || grim.exitCode() != 0)
        return std::nullopt;
    QImage image = QImage::fromData(grim.readAllStandardOutput(), "PNG");
    return image.isNull() ? std::nullopt : std::optional(image);
}

// The share of 2 x 2 pixel blocks in `rect` whose pixels differ. A buffer drawn at half the
// output's scale and enlarged by the compositor with the nearest filter has none.
double detailedBlocks(const QImage &image, QRect rect)
{
    int blocks = 0;
    int detailed = 0;
    for (int y = rect.top() & ~1; y + 1 <= rect.bottom(); y += 2) {
        for (int x = rect.left() & ~1; x + 1 <= rect.right(); x += 2) {
            const QRgb pixel = image.pixel(x, y);
            ++blocks;
            if (image.pixel(x + 1, y) != pixel || image.pixel(x, y + 1) != pixel || image.pixel(x + 1, y + 1) != pixel)
                ++detailed;
        }
    }
    return blocks ? double(detailed) / blocks : 0;
}

const QString Primary = QStringLiteral("HEADLESS-1");
// Made by the test: sway 1.7 can add headless outputs but never remove them, only disable them.
const QString Second = QStringLiteral("HEADLESS-2");

} // namespace

class SwayTest : public NativePanelTest
{
    Q_OBJECT

protected:
    bool inSession() const override
    {
        return !qEnvironmentVariableIsEmpty("SWAYSOCK") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    }

    // sway's bar is the top panel.
    bool prepareDesktop(WaylandDriver &) override { return true; }

    std::optional<QImage> screenshot() const override
    {
        QProcess grim;
        grim.start(QStringLiteral("grim"), {QStringLiteral("-t"), QStringLiteral("png"), QStringLiteral("-")});
        if (!grim.waitForFinished(10000) || grim.exitCode() != 0)
            return std::nullopt;
        QImage image = QImage::fromData(grim.readAllStandardOutput(), "PNG");
        if (image.isNull())
            return std::nullopt;
        return image;
    }

    std::optional<int> workspaceTop() const override
    {
        QProcess swaymsg;
        swaymsg.start(QStringLiteral("swaymsg"), {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_workspaces")});
        if (!swaymsg.waitForFinished(5000))
            return std::nullopt;
        const QJsonArray workspaces = QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).array();
        for (const QJsonValue &workspace : workspaces) {
            if (workspace[QLatin1String("focused")].toBool())
                return workspace[QLatin1String("rect")][QLatin1String("y")].toInt();
        }
        return std::nullopt;
    }

    bool setPreference(const QString &key, const QString &value)
    {
        return m_app->ctl({QStringLiteral("prefs"), QStringLiteral("set"), key, value}).exitCode == 0;
    }

    // The bar on one output, as grim shows it.
    std::optional<QRect> waitForBarOn(const QString &output, const std::function<bool(QRect)> &accept)
    {
        std::optional<QRect> found;
        AppInstance::waitFor([&] {
            const std::optional<QImage> image = outputShot(output);
            found = image ? barOnScreen(*image) : std::nullopt;
            return found && accept(*found);
        });
        return found;
    }

    bool noBarOn(const QString &output)
    {
        return AppInstance::waitFor([&] {
            const std::optional<QImage> image = outputShot(output);
            return image && !barOnScreen(*image);
        });
    }

private Q_SLOTS:
    // sway draws a full-screen window over the top layer, where the bar is: the bar is out of
    // the way as the full-screen rule wants, but a card opened on request, and the bar the user
    // keeps over full screen, must go above it.
    void aFullScreenWindowCoversTheBarUnlessAsked()
    {
        QVERIFY(m_driver.moveTo({300, 700}));
        m_underlay.showFullScreen();
        QVERIFY(AppInstance::waitFor([this] { return m_underlay.geometry().size() == OutputSize; }));
        QVERIFY(noBarOn(Primary));
        // Resting where the bar was reaches the full-screen window instead.
        QVERIFY(m_driver.moveTo(m_bar.center()));
        QTest::qWait(1000);
        QVERIFY(!expanded());
        QVERIFY(m_driver.moveTo({300, 700}));

        // Opened on request, the card shows over the full-screen window, and goes again.
        QVERIFY(cardComesAndGoesOnRequest(QStringLiteral("open")));
        QVERIFY(noBarOn(Primary));

        // Kept over full screen by choice, where the pointer opens it as anywhere.
        QVERIFY(setPreference(QStringLiteral("hideInFullScreen"), QStringLiteral("false")));
        QVERIFY(waitForBar([this](QRect bar) { return bar == m_bar; }));
        QVERIFY(m_driver.moveTo(m_bar.center()));
        QVERIFY(AppInstance::waitFor([this] { return expanded(); }, 5000));
        QVERIFY(m_driver.moveTo({300, 700}));
        QVERIFY(AppInstance::waitFor([this] { return !expanded(); }, 5000));
        QVERIFY(setPreference(QStringLiteral("hideInFullScreen"), QStringLiteral("true")));
        QVERIFY(noBarOn(Primary));

        // Out of full screen, the bar is back under sway's bar.
        m_underlay.showMaximized();
        // It shrank while covered: the surface took the collapsed size all the same.
        QVERIFY(waitForBar([this](QRect bar) { return bar == m_bar; }));
    }

    void cardOpenedOnRequestTakesTheKeyboard()
    {
        QVERIFY(m_driver.moveTo({300, 700}));
        QTRY_VERIFY(m_underlay.isActiveWindow());

        // Opened by the pointer resting on the bar: the keyboard stays where it was.
        QVERIFY(m_driver.moveTo(m_bar.center()));
        QVERIFY(AppInstance::waitFor([this] { return expanded(); }, 5000));
        QVERIFY(waitForCard(true));
        QVERIFY(m_underlay.isActiveWindow());
        QVERIFY(m_driver.moveTo({300, 700}));
        QVERIFY(AppInstance::waitFor([this] { return !expanded(); }, 5000));

        // Opened on request: the card has the keyboard without a click, and gives it back.
        QCOMPARE(m_app->ctl({QStringLiteral("open")}).exitCode, 0);
        QTRY_VERIFY(!m_underlay.isActiveWindow());
        QCOMPARE(m_app->ctl({QStringLiteral("close")}).exitCode, 0);
        QTRY_VERIFY(m_underlay.isActiveWindow());
    }

    void aFileDraggedFromANativeWindowOntoTheBarLandsOnTheShelf()
    {
        QTemporaryDir files;
        const QString file = files.filePath(QStringLiteral("dragged.txt"));
        QFile(file).open(QIODevice::WriteOnly);
        QProcess source;
        source.start(QString::fromLocal8Bit(qgetenv("TAVELIN_BUILD_DIR")) + QStringLiteral("/tests/drag-source-app"), {file});
        QVERIFY(source.waitForStarted());
        QByteArray report;
        QVERIFY(AppInstance::waitFor([&] { return (report += source.readAllStandardOutput()).contains("ready"); }));
        // Where sway put the source: in its tree.
        QRect frame;
        QVERIFY(AppInstance::waitFor([&] {
            QProcess swaymsg;
            swaymsg.start(QStringLiteral("swaymsg"), {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")});
            swaymsg.waitForFinished(5000);
            const QByteArray tree = swaymsg.readAllStandardOutput();
            std::function<bool(const QJsonObject &)> find = [&](const QJsonObject &node) {
                if (node[QLatin1String("name")].toString() == QLatin1String("Drag source")) {
                    const QJsonObject rect = node[QLatin1String("rect")].toObject();
                    frame = QRect(rect[QLatin1String("x")].toInt(), rect[QLatin1String("y")].toInt(),
                                  rect[QLatin1String("width")].toInt(), rect[QLatin1String("height")].toInt());
                    return true;
                }
                // A window of fixed size floats.
                for (const QLatin1String children : {QLatin1String("nodes"), QLatin1String("floating_nodes")}) {
                    for (const QJsonValue child : node[children].toArray()) {
                        if (find(child.toObject()))
                            return true;
                    }
                }
                return false;
            };
            return find(QJsonDocument::fromJson(tree).object()) && frame.width() > 0;
        }));

        // Press in it and move in steps onto the bar; rest there until the card opens on the
        // shelf, then let go over the card.
        const QPoint from = frame.center();
        const QPoint to = m_bar.center();
        QVERIFY(m_driver.moveTo(from));
        QVERIFY(m_driver.send("press"));
        for (int step = 1; step <= 20; ++step)
            QVERIFY(m_driver.moveTo(from + (to - from) * step / 20));
        QVERIFY(AppInstance::waitFor([this] { return expanded(); }, 5000));
        QVERIFY(AppInstance::waitFor([this] { return m_app->property(QStringLiteral("Selected")).toString() == QLatin1String("Shelf"); }));
        QVERIFY(m_driver.moveTo(to + QPoint(0, 150)));
        QVERIFY(m_driver.send("release"));
        QVERIFY2(AppInstance::waitFor([&] { return (report += source.readAllStandardOutput()).contains("dropped"); }),
                 report.constData());
        QVERIFY2(report.contains("dropped copy"), report.constData());
        QVERIFY(expanded());
        source.kill();
        source.waitForFinished();
        QCOMPARE(m_app->ctl({QStringLiteral("close")}).exitCode, 0);
        QVERIFY(AppInstance::waitFor([this] { return !expanded(); }));
    }

    void shortcutThroughTheDesktopPortal_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("accepted") << QStringLiteral("accept");
        QTest::newRow("refused") << QStringLiteral("refuse");
        QTest::newRow("never answered") << QStringLiteral("silent");
    }

    void shortcutThroughTheDesktopPortal()
    {
        QFETCH(QString, mode);
        m_app->stop();
        QProcess portal;
        portal.start(QStringLiteral("/usr/bin/python3"),
                     {QString::fromLocal8Bit(qgetenv("TAVELIN_SOURCE_DIR")) + QStringLiteral("/tests/wayland/fake_global_shortcuts_portal.py"),
                      mode});
        QVERIFY(portal.waitForReadyRead(10000));
        m_app.emplace();
        QVERIFY(m_app->start());
        const auto via = [this] { return m_app->property(QStringLiteral("ShortcutVia")).toString(); };
        const auto problem = [this] { return m_app->property(QStringLiteral("ShortcutProblem")).toString(); };

        if (mode == QLatin1String("accept")) {
            QVERIFY2(AppInstance::waitFor([&] { return via() == QLatin1String("GlobalShortcuts portal"); }),
                     qPrintable(problem()));
            QVERIFY(m_app->property(QStringLiteral("ShortcutActive")).toBool());
            QVERIFY(m_app->ctl({QStringLiteral("status")}).out.contains("shortcut: Meta+Alt+Space (GlobalShortcuts portal)\n"));
            QProcess gdbus;
            const QStringList call{QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("-d"),
                                   QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("-o"),
                                   QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("-m")};
            gdbus.start(QStringLiteral("gdbus"), call + QStringList{QStringLiteral("org.tavelin.Test.BoundTriggers")});
            QVERIFY(gdbus.waitForFinished());
            QVERIFY2(gdbus.readAllStandardOutput().contains("'ALT+LOGO+space'"), "trigger not asked for");
            gdbus.start(QStringLiteral("gdbus"), call + QStringList{QStringLiteral("org.tavelin.Test.Activate")});
            QVERIFY(gdbus.waitForFinished());
            QVERIFY(AppInstance::waitFor([this] { return expanded(); }));
        } else if (mode == QLatin1String("refuse")) {
            QVERIFY(AppInstance::waitFor([&] { return problem().contains(QLatin1String("refused")); }));
            QCOMPARE(via(), QStringLiteral("none"));
            QVERIFY(problem().contains(QLatin1String("bind 'tavelinctl toggle'")));
        } else {
            // Still waiting, and the app does everything else meanwhile.
            QVERIFY(AppInstance::waitFor([&] { return problem().contains(QLatin1String("waiting")); }));
            QCOMPARE(m_app->ctl({QStringLiteral("toggle")}).exitCode, 0);
            QVERIFY(AppInstance::waitFor([this] { return expanded(); }));
        }
        m_app->stop();
        portal.kill();
        portal.waitForFinished();
    }

    // A second output: the bar goes to the one the preference names, and at twice the scale it is
    // drawn at twice the pixels, not enlarged; back on the primary it is at its size again. (The
    // output going away cannot be shown here: sway 1.7 cannot unplug a headless output, and
    // disabling one tells clients nothing.)
    void onTheChosenOutputAtItsScale()
    {
        // The portal cases left the app stopped.
        m_app.emplace();
        QVERIFY(m_app->start());
        QVERIFY(waitForBarOn(Primary, [this](QRect bar) { return bar == m_bar; }));
        QVERIFY(swaymsg(QStringLiteral("create_output")));
        QVERIFY(swaymsg(QStringLiteral("output %1 resolution 800x600 position 1440 0 scale 2 scale_filter nearest").arg(Second)));

        QVERIFY(setPreference(QStringLiteral("screen"), Second));
        QVERIFY(AppInstance::waitFor([this] { return m_app->property(QStringLiteral("Screen")).toString() == Second; }));
        // 400 x 300 points, drawn at 800 x 600 pixels: centred, and twice the size it has on the
        // primary output.
        const std::optional<QRect> bar = waitForBarOn(Second, [this](QRect bar) {
            return qAbs(bar.width() - 2 * m_bar.width()) <= 2;
        });
        QVERIFY2(bar, "no bar of twice the size on the second output");
        QVERIFY2(qAbs(bar->center().x() - 400) <= 2, qPrintable(QStringLiteral("bar at %1").arg(bar->x())));
        QVERIFY(noBarOn(Primary));
        const std::optional<QImage> sharp = outputShot(Second);
        QVERIFY(sharp);
        const double detail = detailedBlocks(*sharp, bar->adjusted(-4, -4, 4, 4));
        qInfo("%.3f of the 2 x 2 blocks have detail", detail);
        QVERIFY2(detail > 0.01, qPrintable(QStringLiteral("%1 of the blocks have detail").arg(detail)));

        // At scale 1 again on the primary.
        QVERIFY(setPreference(QStringLiteral("screen"), QStringLiteral("primary")));
        QVERIFY(waitForBarOn(Primary, [this](QRect bar) { return bar == m_bar; }));
        QVERIFY(noBarOn(Second));
        QVERIFY(swaymsg(QStringLiteral("output %1 disable").arg(Second)));
    }
};

TAVELIN_TEST_MAIN(SwayTest)
#include "tst_sway.moc"
