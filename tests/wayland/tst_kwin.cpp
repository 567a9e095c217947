// The native bar on headless KWin, under a top panel that reserves space; the pointer comes
// through KWin's fake input, which reports absolute motion only, and screenshots through KWin's
// screenshot interface.
#include "NativePanelTest.h"
#include "TestMain.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QRegion>
#include <QRegularExpression>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace Tavelin::Testing;

namespace {

constexpr int PanelHeight = 28;
const QColor PanelColor(0x20, 0x20, 0x20);

// What the app asked of KWin's blur, read from the app's Wayland wire log (WAYLAND_DEBUG).
struct BlurRequests
{
    int created = 0;
    int released = 0;
    // The region of the last set_region.
    QRegion region;
};

BlurRequests blurRequests(const QByteArray &log)
{
    static const QRegularExpression create(QStringLiteral(R"(-> org_kde_kwin_blur_manager@\d+\.create\(new id org_kde_kwin_blur@)"));
    static const QRegularExpression release(QStringLiteral(R"(-> org_kde_kwin_blur@\d+\.release\(\))"));
    static const QRegularExpression add(QStringLiteral(R"(-> wl_region@(\d+)\.add\((-?\d+), (-?\d+), (\d+), (\d+)\))"));
    static const QRegularExpression setRegion(QStringLiteral(R"(-> org_kde_kwin_blur@\d+\.set_region\(wl_region@(\d+)\))"));
    BlurRequests requests;
    QHash<QString, QRegion> regions;
    for (const QByteArray &bytes : log.split('\n')) {
        const QString line = QString::fromUtf8(bytes);
        if (create.match(line).hasMatch()) {
            ++requests.created;
        } else if (release.match(line).hasMatch()) {
            ++requests.released;
        } else if (const QRegularExpressionMatch rect = add.match(line); rect.hasMatch()) {
            regions[rect.captured(1)] += QRect(rect.captured(2).toInt(), rect.captured(3).toInt(), rect.captured(4).toInt(),
                                               rect.captured(5).toInt());
        } else if (const QRegularExpressionMatch set = setRegion.match(line); set.hasMatch()) {
            requests.region = regions.take(set.captured(1));
        } else if (line.contains(QLatin1String("-> wl_region@")) && line.contains(QLatin1String(".destroy()"))) {
            // Region ids are used again.
            regions.remove(line.section(QLatin1Char('@'), 1).section(QLatin1Char('.'), 0, 0));
        }
    }
    return requests;
}

bool callEffects(const QString &method, const QString &effect)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/Effects"),
                                                       QStringLiteral("org.kde.kwin.Effects"), method);
    call << effect;
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
}

} // namespace

class KWinTest : public NativePanelTest
{
    Q_OBJECT

protected:
    bool inSession() const override { return !qEnvironmentVariableIsEmpty("TAVELIN_KWIN_PID"); }

    bool prepareDesktop(WaylandDriver &driver) override
    {
        return driver.send("panel " + QByteArray::number(PanelHeight));
    }

    std::optional<QImage> screenshot() const override
    {
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0)
            return std::nullopt;
        QDBusMessage reply;
        {
            // The message holds a copy of the pipe's writing end until it is gone.
            QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/org/kde/KWin/ScreenShot2"),
                                                               QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("CaptureArea"));
            call << 0 << 0 << uint(OutputSize.width()) << uint(OutputSize.height()) << QVariantMap()
                 << QVariant::fromValue(QDBusUnixFileDescriptor(pipe[1]));
            ::close(pipe[1]);
            reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
        }
        // KWin writes the pixels after answering, and closes its end when done.
        QByteArray pixels;
        char buffer[65536];
        for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) != 0;) {
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                break;
            pixels.append(buffer, got);
        }
        ::close(pipe[0]);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        const QVariantMap meta = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
        const int width = meta.value(QStringLiteral("width")).toInt();
        const int height = meta.value(QStringLiteral("height")).toInt();
        const int stride = meta.value(QStringLiteral("stride")).toInt();
        const auto format = QImage::Format(meta.value(QStringLiteral("format")).toInt());
        if (width <= 0 || height <= 0 || pixels.size() < qsizetype(stride) * height)
            return std::nullopt;
        return QImage(reinterpret_cast<const uchar *>(pixels.constData()), width, height, stride, format)
            .convertToFormat(QImage::Format_RGB32);
    }

    std::optional<int> workspaceTop() const override
    {
        // The panel's rows, left of where the bar could be.
        const std::optional<QImage> image = screenshot();
        if (!image)
            return std::nullopt;
        int rows = 0;
        while (rows < image->height() && image->pixelColor(100, rows) == PanelColor)
            ++rows;
        return rows;
    }

private Q_SLOTS:
    void theOpenCardAsksKWinToBlurBehindItsOutline()
    {
        // The app again, logging what it asks of the compositor.
        m_app->stop();
        m_app.emplace();
        qputenv("WAYLAND_DEBUG", "client");
        const bool started = m_app->start();
        qunsetenv("WAYLAND_DEBUG");
        QVERIFY(started);
        QByteArray log;
        const auto requests = [&] {
            log += m_app->process().readAllStandardError();
            return blurRequests(log);
        };
        QVERIFY(m_driver.moveTo({300, 700}));
        QVERIFY(waitForBar([](QRect) { return true; }));
        QCOMPARE(requests().created, 0);

        // Open: one blur, over the card's outline (620 x 410, the shoulders and the bottom
        // corners cut away) and not its window's transparent margins.
        QCOMPARE(m_app->ctl({QStringLiteral("open")}).exitCode, 0);
        QVERIFY(AppInstance::waitFor([this] { return expanded(); }));
        QVERIFY(waitForCard(true));
        // (The shoulders' tips, thinner than a point, are not in the region.)
        const auto cardSized = [](QRect bounds) { return bounds.height() == 410 && bounds.width() >= 610 && bounds.width() <= 620; };
        QVERIFY2(AppInstance::waitFor([&] { return cardSized(requests().region.boundingRect()); }),
                 qPrintable(QStringLiteral("%1 blurs, last over %2 x %3").arg(requests().created)
                                .arg(requests().region.boundingRect().width()).arg(requests().region.boundingRect().height())));
        QCOMPARE(requests().created, 1);
        const QRegion outline = requests().region;
        const QPoint topLeft(outline.boundingRect().center().x() - 310, outline.boundingRect().top());
        for (const QPoint inside : {QPoint(310, 205), QPoint(30, 1), QPoint(310, 408)})
            QVERIFY(outline.contains(topLeft + inside));
        for (const QPoint outside : {QPoint(5, 205), QPoint(16, 407), QPoint(604, 407), QPoint(615, 205)})
            QVERIFY(!outline.contains(topLeft + outside));

        // Closed: the blur is let go.
        QCOMPARE(m_app->ctl({QStringLiteral("close")}).exitCode, 0);
        QVERIFY(AppInstance::waitFor([this] { return !expanded(); }));
        QVERIFY(AppInstance::waitFor([&] { return requests().released == 1; }));

        // KWin's blur unloaded: once the app has heard, nothing is asked of it, and the card still
        // opens and draws.
        static const QRegularExpression offered(QStringLiteral(R"(wl_registry@\d+\.global\((\d+), "org_kde_kwin_blur_manager")"));
        const QString manager = offered.match(QString::fromUtf8(log)).captured(1);
        QVERIFY(!manager.isEmpty());
        QVERIFY(callEffects(QStringLiteral("unloadEffect"), QStringLiteral("blur")));
        QVERIFY(AppInstance::waitFor([&] {
            requests();
            return log.contains(".global_remove(" + manager.toLatin1() + ')');
        }));
        QCOMPARE(m_app->ctl({QStringLiteral("open")}).exitCode, 0);
        QVERIFY(AppInstance::waitFor([this] { return expanded(); }));
        QVERIFY(waitForCard(true));
        QCOMPARE(requests().created, 1);
        QCOMPARE(m_app->ctl({QStringLiteral("close")}).exitCode, 0);
        QVERIFY(AppInstance::waitFor([this] { return !expanded(); }));

        // Loaded again: the next open is blurred again.
        QVERIFY(callEffects(QStringLiteral("loadEffect"), QStringLiteral("blur")));
        QCOMPARE(m_app->ctl({QStringLiteral("open")}).exitCode, 0);
        QVERIFY(AppInstance::waitFor([&] { return requests().created == 2; }));
        QCOMPARE(m_app->ctl({QStringLiteral("close")}).exitCode, 0);
        QVERIFY(AppInstance::waitFor([this] { return !expanded(); }));
    }
};

TAVELIN_TEST_MAIN(KWinTest)
#include "tst_kwin.moc"
