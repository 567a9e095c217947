#include "NativePanelTest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>

namespace Tavelin::Testing {

namespace {

const QColor UnderlayColor(0x3a, 0x6e, 0xa5);

bool isBlack(QRgb pixel)
{
    return qRed(pixel) <= 8 && qGreen(pixel) <= 8 && qBlue(pixel) <= 8;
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

Underlay::Underlay()
{
    QPalette palette;
    palette.setColor(QPalette::Window, UnderlayColor);
    setPalette(palette);
    setAutoFillBackground(true);
    // Filling the workspace where windows float (KWin), as a tiling compositor makes it (sway).
    setWindowFlag(Qt::FramelessWindowHint);
}

void Underlay::mousePressEvent(QMouseEvent *event)
{
    clicks.append(event->position().toPoint());
}

bool WaylandDriver::start(QSize output)
{
    m_process.start(QString::fromLocal8Bit(qgetenv("TAVELIN_BUILD_DIR")) + QStringLiteral("/tests/tavelin-wl-driver"),
                    {QString::number(output.width()), QString::number(output.height())});
    return m_process.waitForStarted();
}

WaylandDriver::~WaylandDriver()
{
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000))
        m_process.kill();
}

bool WaylandDriver::send(const QByteArray &command)
{
    m_process.write(command + '\n');
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(5000))
            return false;
    }
    return m_process.readLine().trimmed() == "ok";
}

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

bool NativePanelTest::expanded() const
{
    return m_app->property(QStringLiteral("Expanded")).toBool();
}

bool NativePanelTest::cardComesAndGoesOnRequest(const QString &command)
{
    return m_app->ctl({command}).exitCode == 0 && AppInstance::waitFor([this] { return expanded(); }) && waitForCard(true)
           && m_app->ctl({QStringLiteral("close")}).exitCode == 0 && AppInstance::waitFor([this] { return !expanded(); })
           && waitForCard(false);
}

bool NativePanelTest::waitForCard(bool drawn)
{
    return AppInstance::waitFor([&] {
        const std::optional<QImage> image = screenshot();
        return image && cardDrawn(*image, m_bar) == drawn;
    });
}

std::optional<QRect> NativePanelTest::waitForBar(const std::function<bool(QRect)> &accept)
{
    std::optional<QRect> found;
    AppInstance::waitFor([&] {
        const std::optional<QImage> image = screenshot();
        found = image ? barOnScreen(*image) : std::nullopt;
        return found && accept(*found);
    });
    return found;
}

void NativePanelTest::initTestCase()
{
    if (!inSession())
        QSKIP("needs the compositor's headless session (scripts/*-session.sh)");
    QVERIFY(m_driver.start(OutputSize));
    QVERIFY(m_driver.moveTo({300, 500}));
    QVERIFY(prepareDesktop(m_driver));
    m_underlay.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&m_underlay));
    // The top panel has reserved its strip.
    QVERIFY(AppInstance::waitFor([this] { return workspaceTop().value_or(0) > 0; }));

    m_app.emplace();
    QVERIFY(m_app->start());
    const std::optional<QRect> bar = waitForBar([](QRect) { return true; });
    QVERIFY2(bar, "no bar on screen");
    m_bar = *bar;
}

void NativePanelTest::cleanupTestCase()
{
    if (m_app)
        m_app->stop();
}

void NativePanelTest::barSitsAtTopCentreUnderTheTopPanel()
{
    QCOMPARE(m_bar.top(), workspaceTop().value_or(-1));
    QVERIFY2(qAbs(m_bar.center().x() - OutputSize.width() / 2) <= 1, qPrintable(QStringLiteral("bar at %1").arg(m_bar.x())));
    QVERIFY(m_bar.width() > 60 && m_bar.width() < 600);
    QVERIFY(!expanded());
}

void NativePanelTest::restingOnTheBarOpensTheCardAndLeavingClosesIt()
{
    // From the native window below, onto the bar.
    QVERIFY(m_driver.moveTo({300, 500}));
    QElapsedTimer sinceEntering;
    QVERIFY(m_driver.moveTo(m_bar.center()));
    sinceEntering.start();
    QVERIFY(AppInstance::waitFor([this] { return expanded(); }, 5000));
    qInfo("opened %lld ms after entering the bar", sinceEntering.elapsed());
    QVERIFY(waitForCard(true));
    // Resting inside the card keeps it open; leaving onto the native window closes it.
    QVERIFY(m_driver.moveTo(m_bar.center() + QPoint(0, 40)));
    QVERIFY(expanded());
    QVERIFY(m_driver.moveTo({300, 700}));
    QVERIFY(AppInstance::waitFor([this] { return !expanded(); }, 5000));
    // The card is drawn no more: the bar is back at its size.
    QVERIFY(waitForBar([this](QRect bar) { return bar == m_bar; }));
}

bool NativePanelTest::clickReachesUnderlay(QPoint point)
{
    m_underlay.clicks.clear();
    if (!m_driver.moveTo(point) || !m_driver.click())
        return false;
    // A Wayland client does not know where its window is: the window starts at the output's
    // left edge, below the top panel.
    return AppInstance::waitFor([&] { return m_underlay.clicks.size() == 1; }, 5000)
           && m_underlay.clicks.first().x() == point.x();
}

void NativePanelTest::clicksBesideTheBarReachTheWindowBelow()
{
    const QPoint beside(m_bar.left() - 30, m_bar.center().y());
    const QPoint below(m_bar.center().x(), m_bar.bottom() + 30);
    for (const QPoint point : {beside, below})
        QVERIFY2(clickReachesUnderlay(point), qPrintable(QStringLiteral("at %1,%2").arg(point.x()).arg(point.y())));
    QVERIFY(!expanded());
}

void NativePanelTest::clicksInTheOpenCardsMarginReachTheWindowBelow()
{
    QVERIFY(m_driver.moveTo({300, 700}));
    QCOMPARE(m_app->ctl({QStringLiteral("open")}).exitCode, 0);
    QVERIFY(AppInstance::waitFor([this] { return expanded(); }));
    QVERIFY(waitForCard(true));
    // The 620 x 410 card, centred under the top panel, in its larger window: beside it, below
    // it, and inside its rectangle but outside its outline (left of the shoulder's inset and in
    // the rounded bottom corner).
    const int left = OutputSize.width() / 2 - 310;
    const int top = m_bar.top();
    const QList<QPoint> margins{{left - 20, top + 200}, {OutputSize.width() / 2, top + 430}, {left + 5, top + 200},
                                {left + 16, top + 407}};
    for (const QPoint point : margins)
        QVERIFY2(clickReachesUnderlay(point), qPrintable(QStringLiteral("at %1,%2").arg(point.x()).arg(point.y())));
    // The pointer never entered the card: it stays open until asked.
    QVERIFY(expanded());
    QCOMPARE(m_app->ctl({QStringLiteral("close")}).exitCode, 0);
    QVERIFY(AppInstance::waitFor([this] { return !expanded(); }));
    QVERIFY(waitForCard(false));
}

void NativePanelTest::controlOpensAndClosesTheCard()
{
    QVERIFY(m_driver.moveTo({300, 700}));
    QVERIFY(cardComesAndGoesOnRequest(QStringLiteral("toggle")));
    const std::optional<QRect> bar = waitForBar([this](QRect bar) { return bar == m_bar; });
    QCOMPARE(bar.value_or(QRect()), m_bar);
    QCOMPARE(m_app->ctl({QStringLiteral("toggle")}).exitCode, 0);
    QVERIFY(AppInstance::waitFor([this] { return expanded(); }));
    QCOMPARE(m_app->ctl({QStringLiteral("toggle")}).exitCode, 0);
    QVERIFY(AppInstance::waitFor([this] { return !expanded(); }));
}

void NativePanelTest::optionsMenuOpensFromTheCardAndItsChoiceApplies()
{
    QVERIFY(m_driver.moveTo({300, 700}));
    QCOMPARE(m_app->ctl({QStringLiteral("open")}).exitCode, 0);
    QVERIFY(AppInstance::waitFor([this] { return expanded(); }));
    QVERIFY(waitForCard(true));

    // The header's last button (under a top panel the header is the card's top row), and the
    // menu's "Follow background activity" below it.
    const QPoint options(OutputSize.width() / 2 + 264, m_bar.top() + 30);
    const QPoint follow(options.x() + 86, options.y() + 119);
    QVERIFY(m_driver.moveTo(options));
    QVERIFY(m_driver.click());
    // The menu is a popup of the bar's surface, drawn over the window below.
    QVERIFY(AppInstance::waitFor([&] {
        const std::optional<QImage> image = screenshot();
        return image && image->pixelColor(follow + QPoint(60, 0)).lightness() > 200;
    }));
    QVERIFY(m_driver.moveTo(follow));
    QVERIFY(m_driver.click());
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

void NativePanelTest::withoutAPortalTheStatusSaysHowToBindTheShortcut()
{
    QVERIFY(AppInstance::waitFor([this] {
        return m_app->property(QStringLiteral("ShortcutVia")).toString() == QLatin1String("none")
               && !m_app->property(QStringLiteral("ShortcutActive")).toBool();
    }));
    const QByteArray status = m_app->ctl({QStringLiteral("status")}).out;
    QVERIFY2(status.contains("shortcut: off (") && status.contains("bind 'tavelinctl toggle'"), status.constData());
}

} // namespace Tavelin::Testing
