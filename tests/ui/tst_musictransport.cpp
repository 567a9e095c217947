// The Music page with a real player: a test MPRIS player on the private session bus, followed
// and commanded through the real now-playing adapter.
#include "CardFixture.h"
#include "TestMain.h"

#include "TestMprisPlayerProcess.h"
#include "artwork/CoverImage.h"
#include "core/ModuleDefinition.h"
#include "media/UniversalMedia.h"
#include "ui/CardContent.h"
#include "ui/PageArea.h"
#include "ui/kit/SymbolButton.h"
#include "ui/pages/MusicPage.h"
#include "ui/visuals/MusicVisual.h"

#include <QApplication>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

// Generous: helper processes start slowly on a busy machine; passing tests never wait this long.
constexpr int SlowProcessTimeout = 15000;

QString adapterFolder()
{
    return qEnvironmentVariable("TAVELIN_BUILD_DIR") + QLatin1String("/share/tavelin");
}

MusicPage *showMusicPage(CardFixture &card)
{
    card.expand();
    card.model->setManualSelection(true);
    card.model->setSelected(Pages::Music);
    QApplication::processEvents();
    return qobject_cast<MusicPage *>(card.view->content()->pageArea()->currentWidget());
}

} // namespace

class MusicTransportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void transportButtonsReachThePlayer();
    void pauseFromTheCardKeepsThePlayerToResume();
    void playersCoverIsDrawnAsTheServiceDecodedIt();
};

void MusicTransportTest::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("needs the private session bus of scripts/session.sh");
    QStandardPaths::setTestModeEnabled(true);
}

void MusicTransportTest::transportButtonsReachThePlayer()
{
    CardFixture card(std::nullopt, true, adapterFolder());
    QVERIFY(showMusicPage(card));

    // Not started yet: the page offers to connect, and connecting starts the adapter.
    QVERIFY(card.click(QStringLiteral("Connect system media")));
    QTRY_VERIFY_WITH_TIMEOUT(card.model->media()->connected(), SlowProcessTimeout);
    QVERIFY(!card.control(QStringLiteral("Connect system media")));

    TestMprisPlayerProcess player;
    QVERIFY(player.start(QStringLiteral("pagetest"), QStringLiteral("org.example.PageTest")));
    QVERIFY(player.command(QStringLiteral("track Transport Song\tBand\t200")));
    QVERIFY(player.command(QStringLiteral("play")));
    QTRY_VERIFY_WITH_TIMEOUT(card.control(QStringLiteral("Pause")), SlowProcessTimeout);
    QVERIFY(card.visibleTexts().contains(QStringLiteral("Transport Song")));

    QVERIFY(card.click(QStringLiteral("Pause")));
    QVERIFY(player.waitForCall(QStringLiteral("PlayPause"), SlowProcessTimeout));
    // The player paused, and the page hears it back through the stream.
    QTRY_VERIFY_WITH_TIMEOUT(card.control(QStringLiteral("Play")), SlowProcessTimeout);
    QCOMPARE(card.control<SymbolButton>(QStringLiteral("Play"))->symbol(), QStringLiteral("play.fill"));

    QVERIFY(card.click(QStringLiteral("Play")));
    QTRY_VERIFY_WITH_TIMEOUT(card.control(QStringLiteral("Pause")), SlowProcessTimeout);

    QVERIFY(card.click(QStringLiteral("Next track")));
    QVERIFY(player.waitForCall(QStringLiteral("Next"), SlowProcessTimeout));
    QVERIFY(card.click(QStringLiteral("Previous track")));
    QVERIFY(player.waitForCall(QStringLiteral("Previous"), SlowProcessTimeout));
    QCOMPARE(player.calls().count(QStringLiteral("PlayPause")), 2);
    QTRY_COMPARE_WITH_TIMEOUT(card.model->media()->runningCommandCount(), 0, SlowProcessTimeout);
    QVERIFY(!card.model->media()->error());

    player.quit();
    card.model->media()->stop();
}

void MusicTransportTest::pauseFromTheCardKeepsThePlayerToResume()
{
    CardFixture card(std::nullopt, true, adapterFolder());
    QVERIFY(showMusicPage(card));
    card.model->media()->setOnlineArtworkEnabled(false);
    card.model->media()->start();
    QTRY_VERIFY_WITH_TIMEOUT(card.model->media()->connected(), SlowProcessTimeout);

    // Both play; the card shows the one that began last, which cannot skip forward.
    TestMprisPlayerProcess other;
    QVERIFY(other.start(QStringLiteral("otherplayer"), QStringLiteral("org.example.Other")));
    QVERIFY(other.command(QStringLiteral("track Other Song\tBand\t200")) && other.command(QStringLiteral("play")));
    QTRY_VERIFY_WITH_TIMEOUT(card.visibleTexts().contains(QStringLiteral("Other Song")), SlowProcessTimeout);
    TestMprisPlayerProcess shown;
    QVERIFY(shown.start(QStringLiteral("shownplayer"), QStringLiteral("org.example.Shown")));
    QVERIFY(shown.command(QStringLiteral("can-next 0")));
    QVERIFY(shown.command(QStringLiteral("track Shown Song\tBand\t200")) && shown.command(QStringLiteral("play")));
    QTRY_VERIFY_WITH_TIMEOUT(card.visibleTexts().contains(QStringLiteral("Shown Song")), SlowProcessTimeout);
    QVERIFY(!card.control(QStringLiteral("Next track"))->isEnabled());
    QVERIFY(card.control(QStringLiteral("Previous track"))->isEnabled());

    // Pause: the card keeps the paused player, and the same button resumes it.
    QVERIFY(card.click(QStringLiteral("Pause")));
    QTRY_VERIFY_WITH_TIMEOUT(card.control(QStringLiteral("Play")), SlowProcessTimeout);
    QVERIFY(card.visibleTexts().contains(QStringLiteral("Shown Song")));
    QVERIFY(card.click(QStringLiteral("Play")));
    QTRY_VERIFY_WITH_TIMEOUT(card.control(QStringLiteral("Pause")), SlowProcessTimeout);
    QVERIFY(card.visibleTexts().contains(QStringLiteral("Shown Song")));
    QTRY_COMPARE_WITH_TIMEOUT(shown.calls(), QStringList(2, QStringLiteral("PlayPause")), SlowProcessTimeout);
    QVERIFY(other.calls().isEmpty());

    // A player that may skip again gets its button back.
    QVERIFY(shown.command(QStringLiteral("can-next 1")));
    QTRY_VERIFY_WITH_TIMEOUT(card.control(QStringLiteral("Next track"))->isEnabled(), SlowProcessTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(card.model->media()->runningCommandCount(), 0, SlowProcessTimeout);
    QVERIFY(!card.model->media()->error());
    shown.quit();
    other.quit();
    card.model->media()->stop();
}

void MusicTransportTest::playersCoverIsDrawnAsTheServiceDecodedIt()
{
    // Larger than covers are shown: the service scales it down while it decodes it off the GUI
    // thread, and the visual draws that picture rather than decoding the bytes again.
    QTemporaryDir folder;
    const QString coverPath = folder.filePath(QStringLiteral("cover.png"));
    QImage cover(1200, 900, QImage::Format_RGB32);
    cover.fill(QColor(200, 90, 40));
    QVERIFY(cover.save(coverPath));

    CardFixture card(std::nullopt, true, adapterFolder());
    MusicPage *page = showMusicPage(card);
    QVERIFY(page);
    // Only the player's own cover: no lookup over the network.
    card.model->media()->setOnlineArtworkEnabled(false);
    card.model->media()->start();
    QTRY_VERIFY_WITH_TIMEOUT(card.model->media()->connected(), SlowProcessTimeout);

    TestMprisPlayerProcess player;
    QVERIFY(player.start(QStringLiteral("covertest"), QStringLiteral("org.example.CoverTest")));
    QVERIFY(player.command(QStringLiteral("track Cover Song\tBand\t200\t") + QUrl::fromLocalFile(coverPath).toString()));
    QVERIFY(player.command(QStringLiteral("play")));
    QTRY_VERIFY_WITH_TIMEOUT(!page->visual()->frame().artwork.isNull(), SlowProcessTimeout);
    const QImage shown = page->visual()->frame().artwork;
    QCOMPARE(shown.cacheKey(), card.model->media()->artworkImage().cacheKey());
    QCOMPARE(shown.size(), CoverImage::fitted(cover.size(), CoverImage::shownSide));
    QCOMPARE(shown.pixelColor(10, 10), QColor(200, 90, 40));

    // A track without a cover takes the picture away again.
    QVERIFY(player.command(QStringLiteral("track Bare Song\tBand\t200")));
    QTRY_VERIFY_WITH_TIMEOUT(page->visual()->frame().artwork.isNull(), SlowProcessTimeout);

    player.quit();
    card.model->media()->stop();
}

TAVELIN_TEST_MAIN(MusicTransportTest)
#include "tst_musictransport.moc"
