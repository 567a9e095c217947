// The app as a native Wayland client on headless sway (under a top bar that reserves space),
// used as a person would: the pointer comes from a native window, rests on the bar, leaves,
// clicks beside it; tavelinctl opens and closes the card.
#include "AppInstance.h"
#include "TestMain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <optional>

using namespace Tavelin::Testing;

namespace {

constexpr QSize OutputSize(1440, 900);
const QColor UnderlayColor(0x3a, 0x6e, 0xa5);

// A native window filling the workspace below the bar, recording the clicks that reach it.
class Underlay : public QWidget
{
public:
    Underlay()
    {
        QPalette palette;
        palette.setColor(QPalette::Window, UnderlayColor);
        setPalette(palette);
        setAutoFillBackground(true);
    }
    QList<QPoint> clicks;

protected:
    void mousePressEvent(QMouseEvent *event) override { clicks.append(event->position().toPoint()); }
};

// The seat's pointer, through the virtual-pointer client: each command returns once the
// compositor has handled it.
class Pointer
{
public:
    bool start()
    {
        m_process.start(QString::fromLocal8Bit(qgetenv("TAVELIN_BUILD_DIR")) + QStringLiteral("/tests/tavelin-wl-pointer"),
                        {QString::number(OutputSize.width()), QString::number(OutputSize.height())});
        return m_process.waitForStarted();
    }
    ~Pointer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
    }
    bool send(const QByteArray &command)
    {
        m_process.write(command + '\n');
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(5000))
                return false;
        }
        return m_process.readLine().trimmed() == "ok";
    }
    bool moveTo(QPoint point) { return send("move " + QByteArray::number(point.x()) + ' ' + QByteArray::number(point.y())); }
    bool click() { return send("click"); }

private:
    QProcess m_process;
};

std::optional<QImage> screenshot()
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

bool isBlack(QRgb pixel)
{
    return qRed(pixel) <= 8 && qGreen(pixel) <= 8 && qBlue(pixel) <= 8;
}

// The bar on screen: the black run through the output's centre column, and its row there.
std::optional<QRect> barOnScreen(const QImage &image)
{
    const int centre = image.width() / 2;
    int top = -1;
    for (int y = 0; y < 120 && top < 0; ++y) {
        if (isBlack(image.pixel(centre, y)))
            top = y;
    }
    if (top < 0)
        return std::nullopt;
    int bottom = top;
    while (bottom + 1 < image.height() && isBlack(image.pixel(centre, bottom + 1)))
        ++bottom;
    // Just below its straight top edge: no symbol and no rounded corner there.
    const int row = std::min(top + 1, bottom);
    int left = centre;
    while (left > 0 && isBlack(image.pixel(left - 1, row)))
        --left;
    int right = centre;
    while (right + 1 < image.width() && isBlack(image.pixel(right + 1, row)))
        ++right;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Where windows may go: the output less the top bar's reserved strip.
std::optional<QRect> workspaceArea()
{
    QProcess swaymsg;
    swaymsg.start(QStringLiteral("swaymsg"), {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_workspaces")});
    if (!swaymsg.waitForFinished(5000))
        return std::nullopt;
    const QJsonArray workspaces = QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).array();
    for (const QJsonValue &workspace : workspaces) {
        const QJsonObject rect = workspace[QLatin1String("rect")].toObject();
        if (workspace[QLatin1String("focused")].toBool())
            return QRect(rect[QLatin1String("x")].toInt(), rect[QLatin1String("y")].toInt(),
                         rect[QLatin1String("width")].toInt(), rect[QLatin1String("height")].toInt());
    }
    return std::nullopt;
}

// Whether the open card covers the window below: a point well below the bar shows something
// other than that window.
bool cardDrawn(const QImage &image, const QRect &bar)
{
    const QColor seen = image.pixelColor(bar.center().x(), bar.bottom() + 120);
    return qAbs(seen.red() - UnderlayColor.red()) + qAbs(seen.green() - UnderlayColor.green())
               + qAbs(seen.blue() - UnderlayColor.blue())
           > 30;
}

} // namespace

class SwayTest : public QObject
{
    Q_OBJECT

private:
    std::optional<AppInstance> m_app;
    Pointer m_pointer;
    Underlay m_underlay;
    QRect m_bar;

    bool expanded() { return m_app->property(QStringLiteral("Expanded")).toBool(); }

    bool waitForCard(bool drawn)
    {
        return AppInstance::waitFor([&] {
            const std::optional<QImage> image = screenshot();
            return image && cardDrawn(*image, m_bar) == drawn;
        });
    }

    std::optional<QRect> waitForBar(const std::function<bool(QRect)> &accept)
    {
        std::optional<QRect> found;
        AppInstance::waitFor([&] {
            const std::optional<QImage> image = screenshot();
            found = image ? barOnScreen(*image) : std::nullopt;
            return found && accept(*found);
        });
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("SWAYSOCK") || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            QSKIP("needs the headless sway session (scripts/sway-session.sh)");
        QVERIFY(m_pointer.start());
        QVERIFY(m_pointer.moveTo({300, 500}));
        m_underlay.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_underlay));
        // The top bar has reserved its strip.
        QVERIFY(AppInstance::waitFor([] { return workspaceArea().value_or(QRect()).top() > 0; }));

        m_app.emplace();
        QVERIFY(m_app->start());
        const std::optional<QRect> bar = waitForBar([](QRect) { return true; });
        QVERIFY2(bar, "no bar on screen");
        m_bar = *bar;
    }

    void cleanupTestCase()
    {
        if (m_app)
            m_app->stop();
    }

    void barSitsAtTopCentreUnderTheTopBar()
    {
        const QRect workspace = workspaceArea().value_or(QRect());
        QCOMPARE(m_bar.top(), workspace.top());
        QVERIFY2(qAbs(m_bar.center().x() - OutputSize.width() / 2) <= 1, qPrintable(QStringLiteral("bar at %1").arg(m_bar.x())));
        QVERIFY(m_bar.width() > 60 && m_bar.width() < 600);
        QVERIFY(!expanded());
    }

    void restingOnTheBarOpensTheCardAndLeavingClosesIt()
    {
        // From the native window below, onto the bar.
        QVERIFY(m_pointer.moveTo({300, 500}));
        QElapsedTimer sinceEntering;
        QVERIFY(m_pointer.moveTo(m_bar.center()));
        sinceEntering.start();
        QVERIFY(AppInstance::waitFor([this] { return expanded(); }, 5000));
        qInfo("opened %lld ms after entering the bar", sinceEntering.elapsed());
        QVERIFY(waitForCard(true));
        // Resting inside the card keeps it open; leaving onto the native window closes it.
        QVERIFY(m_pointer.moveTo(m_bar.center() + QPoint(0, 40)));
        QVERIFY(expanded());
        QVERIFY(m_pointer.moveTo({300, 700}));
        QVERIFY(AppInstance::waitFor([this] { return !expanded(); }, 5000));
        // The card is drawn no more: the bar is back at its size.
        QVERIFY(waitForBar([this](QRect bar) { return bar == m_bar; }));
    }

    void clicksBesideTheBarReachTheWindowBelow()
    {
        const QPoint beside(m_bar.left() - 30, m_bar.center().y());
        const QPoint below(m_bar.center().x(), m_bar.bottom() + 30);
        for (const QPoint point : {beside, below}) {
            m_underlay.clicks.clear();
            QVERIFY(m_pointer.moveTo(point));
            QVERIFY(m_pointer.click());
            QTRY_COMPARE(m_underlay.clicks.size(), 1);
            QCOMPARE(m_underlay.mapToGlobal(m_underlay.clicks.first()).x(), point.x());
        }
        QVERIFY(!expanded());
    }

    void controlOpensAndClosesTheCard()
    {
        QVERIFY(m_pointer.moveTo({300, 700}));
        QCOMPARE(m_app->ctl({QStringLiteral("toggle")}).exitCode, 0);
        QVERIFY(AppInstance::waitFor([this] { return expanded(); }));
        QVERIFY(waitForCard(true));
        QCOMPARE(m_app->ctl({QStringLiteral("close")}).exitCode, 0);
        QVERIFY(AppInstance::waitFor([this] { return !expanded(); }));
        QVERIFY(waitForCard(false));
        const std::optional<QRect> bar = waitForBar([this](QRect bar) { return bar == m_bar; });
        QCOMPARE(bar.value_or(QRect()), m_bar);
        QCOMPARE(m_app->ctl({QStringLiteral("toggle")}).exitCode, 0);
        QVERIFY(AppInstance::waitFor([this] { return expanded(); }));
        QCOMPARE(m_app->ctl({QStringLiteral("toggle")}).exitCode, 0);
        QVERIFY(AppInstance::waitFor([this] { return !expanded(); }));
    }

    void optionsMenuOpensFromTheCardAndItsChoiceApplies()
    {
        QVERIFY(m_pointer.moveTo({300, 700}));
        QCOMPARE(m_app->ctl({QStringLiteral("open")}).exitCode, 0);
        QVERIFY(AppInstance::waitFor([this] { return expanded(); }));
        QVERIFY(waitForCard(true));

        // The header's last button (under a top panel the header is the card's top row), and the
        // menu's "Follow background activity" below it.
        const QPoint options(OutputSize.width() / 2 + 264, m_bar.top() + 30);
        const QPoint follow(options.x() + 86, options.y() + 96);
        QVERIFY(m_pointer.moveTo(options));
        QVERIFY(m_pointer.click());
        // The menu is a popup of the bar's surface, drawn over the window below.
        QVERIFY(AppInstance::waitFor([&] {
            const std::optional<QImage> image = screenshot();
            return image && image->pixelColor(follow + QPoint(60, 0)).lightness() > 200;
        }));
        QVERIFY(m_pointer.moveTo(follow));
        QVERIFY(m_pointer.click());
        QVERIFY(AppInstance::waitFor([this] {
            QFile file(m_app->configHome() + QStringLiteral("/tavelin/preferences.json"));
            if (!file.open(QIODevice::ReadOnly))
                return false;
            const QJsonValue value = QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("followActivity"));
            return value.isBool() && !value.toBool();
        }));
        QCOMPARE(m_app->ctl({QStringLiteral("close")}).exitCode, 0);
        QVERIFY(AppInstance::waitFor([this] { return !expanded(); }));
    }

    void withoutAPortalTheStatusSaysHowToBindTheShortcut()
    {
        QVERIFY(AppInstance::waitFor([this] {
            return m_app->property(QStringLiteral("ShortcutVia")).toString() == QLatin1String("none")
                   && !m_app->property(QStringLiteral("ShortcutActive")).toBool();
        }));
        const QByteArray status = m_app->ctl({QStringLiteral("status")}).out;
        QVERIFY2(status.contains("shortcut: off (") && status.contains("bind 'tavelinctl toggle'"), status.constData());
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
};

TAVELIN_TEST_MAIN(SwayTest)
#include "tst_sway.moc"
