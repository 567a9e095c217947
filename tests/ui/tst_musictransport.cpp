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
#include "ui/kit/SeekBar.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/TintedSlider.h"
#include "ui/pages/MusicPage.h"
#include "ui/pages/MusicProgress.h"
#include "ui/pages/MusicTimes.h"
#include "ui/visuals/CompactMusicBar.h"
#include "ui/visuals/MusicVisual.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QRegularExpression>
#include <QWheelEvent>

#include <cmath>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

// Generous: helper processes start slowly on a busy machine; passing tests never wait this long.
constexpr int SlowProcessTimeout = 15000;

// The folder handed to CardFixture, built from TAVELIN_BUILD_DIR; when the variable is unset the
// result is just "/share/tavelin".
QString adapterFolder()
{
    return qEnvironmentVariable("TAVELIN_BUILD_DIR") + QLatin1String("/share/tavelin");
}

// Expands the card, turns manual selection on before selecting the Music page, and processes
// events so the page area has switched; returns null when the current page is not a MusicPage.
MusicPage *showMusicPage(CardFixture &card)
{
    card.expand();
    card.model->setManualSelection(true);
    card.model->setSelected(Pages::Music);
    QApplication::processEvents();
    return qobject_cast<MusicPage *>(card.view->content()->pageArea()->currentWidget());
}

// The card on the Music page, connected to the players on the bus.
MusicPage *connectedMusicPage(CardFixture &card)
{
    MusicPage *page = showMusicPage(card);
    // Online artwork is switched off before start, so only the player's own cover is used and
    // nothing is looked up over the network.
    card.model->media()->setOnlineArtworkEnabled(false);
    card.model->media()->start();
    // Returns null when the service does not connect within SlowProcessTimeout, so a caller's
    // QVERIFY(page) fails instead of the test going on unconnected.
    if (!QTest::qWaitFor([&] { return card.model->media()->connected(); }, SlowProcessTimeout))
        return nullptr;
    return page;
}

// Sends a vertical wheel event with no pixel delta straight to target; at is in target's
// coordinates and the global position is mapped from it, and a delta of 120 is one standard wheel
// notch.
void sendWheel(QWidget *target, QPoint at, int delta)
{
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

} // namespace

// Each test builds its own CardFixture and test player processes, and ends by quitting the players
// and stopping the media service, so nothing carries over to the next test.
class MusicTransportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void transportButtonsReachThePlayer();
    void pauseFromTheCardKeepsThePlayerToResume();
    void playersCoverIsDrawnAsTheServiceDecodedIt();
    void seekBarSendsThePositionDraggedTo();
    void volumeFollowsTheSliderTheStripAndThePlayer();
    void togglesCycleThePlayerAndHideWithoutSupport();
    void togglesClickedAgainBeforeThePlayerAnswersGoOnFromTheFirstClick();
    void chosenPlayerStaysUntilAnotherBeginsPlaying();
};

void MusicTransportTest::initTestCase()
{
    // Every test needs test players on the bus, so without a session bus the whole class is
    // skipped.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("needs the private session bus of scripts/session.sh");
    // Test mode points QStandardPaths at test locations, so the card never writes into the user's
    // real settings.
    QStandardPaths::setTestModeEnabled(true);
}

void MusicTransportTest::transportButtonsReachThePlayer()
{
    CardFixture card(std::nullopt, true, adapterFolder());
    QVERIFY(showMusicPage(card));

    // Not started yet: the page offers to connect, and connecting starts the adapter.
    QVERIFY(card.click(QStringLiteral("Connect system media")));
    QTRY_VERIFY_WITH_TIMEOUT(card.model->media()->connected(), SlowProcessTimeout);
    // Once connected, the page no longer offers the connect control.
    QVERIFY(!card.control(QStringLiteral("Connect system media")));

    TestMprisPlayerProcess player;
    QVERIFY(player.start(QStringLiteral("pagetest"), QStringLiteral("org.example.PageTest")));
    // The track command takes title, artist and length separated by tabs; here the length is 200,
    // which the seek test treats as seconds.
    QVERIFY(player.command(QStringLiteral("track Transport Song\tBand\t200")));
    QVERIFY(player.command(QStringLiteral("play")));
    // The Pause control appears only after the player's play state has come back through the
    // adapter, so this waits for the round trip.
    QTRY_VERIFY_WITH_TIMEOUT(card.control(QStringLiteral("Pause")), SlowProcessTimeout);
    QVERIFY(card.visibleTexts().contains(QStringLiteral("Transport Song")));

    QVERIFY(card.click(QStringLiteral("Pause")));
    // The card's Pause sends PlayPause, not a separate Pause call.
    QVERIFY(player.waitForCall(QStringLiteral("PlayPause"), SlowProcessTimeout));
    // The player paused, and the page hears it back through the stream.
    QTRY_VERIFY_WITH_TIMEOUT(card.control(QStringLiteral("Play")), SlowProcessTimeout);
    QCOMPARE(card.control<SymbolButton>(QStringLiteral("Play"))->symbol(), QStringLiteral("play.fill"));

    // Play sends PlayPause too, which is why exactly two PlayPause calls are counted below.
    QVERIFY(card.click(QStringLiteral("Play")));
    QTRY_VERIFY_WITH_TIMEOUT(card.control(QStringLiteral("Pause")), SlowProcessTimeout);

    QVERIFY(card.click(QStringLiteral("Next track")));
    QVERIFY(player.waitForCall(QStringLiteral("Next"), SlowProcessTimeout));
    QVERIFY(card.click(QStringLiteral("Previous track")));
    QVERIFY(player.waitForCall(QStringLiteral("Previous"), SlowProcessTimeout));
    QCOMPARE(player.calls().count(QStringLiteral("PlayPause")), 2);
    // Waiting for no running commands before checking error means a command that failed late is
    // still caught.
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
    // Started directly here, not through the connect control as in the test above.
    card.model->media()->start();
    QTRY_VERIFY_WITH_TIMEOUT(card.model->media()->connected(), SlowProcessTimeout);

    // Both play; the card shows the one that began last, which cannot skip forward.
    TestMprisPlayerProcess other;
    QVERIFY(other.start(QStringLiteral("otherplayer"), QStringLiteral("org.example.Other")));
    QVERIFY(other.command(QStringLiteral("track Other Song\tBand\t200")) && other.command(QStringLiteral("play")));
    QTRY_VERIFY_WITH_TIMEOUT(card.visibleTexts().contains(QStringLiteral("Other Song")), SlowProcessTimeout);
    TestMprisPlayerProcess shown;
    QVERIFY(shown.start(QStringLiteral("shownplayer"), QStringLiteral("org.example.Shown")));
    // With can-next 0 the player reports that it cannot skip forward, so the Next button is shown
    // but disabled while Previous stays enabled.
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
    // Both clicks reach the shown player as PlayPause; the other player gets no call at all, and
    // any call it did get is printed.
    QTRY_COMPARE_WITH_TIMEOUT(shown.calls(), QStringList(2, QStringLiteral("PlayPause")), SlowProcessTimeout);
    QVERIFY2(other.calls().isEmpty(), qPrintable(other.calls().join(QStringLiteral(", "))));

    // A player that may skip again gets its button back.
    QVERIFY(shown.command(QStringLiteral("can-next 1")));
    QTRY_VERIFY_WITH_TIMEOUT(card.control(QStringLiteral("Next track"))->isEnabled(), SlowProcessTimeout);
    // The Next button comes back from the player's report alone, with no click on the card.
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
    // Larger than the size covers are shown at, so the service has to scale it; the colour is
    // checked after scaling.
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
    // A fourth tab-separated field gives the track's cover as a file URL.
    QVERIFY(player.command(QStringLiteral("track Cover Song\tBand\t200\t") + QUrl::fromLocalFile(coverPath).toString()));
    QVERIFY(player.command(QStringLiteral("play")));
    // Waits until the visual's frame holds a picture, which happens only after the service has
    // decoded the cover.
    QTRY_VERIFY_WITH_TIMEOUT(!page->visual()->frame().artwork.isNull(), SlowProcessTimeout);
    const QImage shown = page->visual()->frame().artwork;
    // The same cacheKey means the visual draws the QImage the service holds, not a picture decoded
    // again from the bytes.
    QCOMPARE(shown.cacheKey(), card.model->media()->artworkImage().cacheKey());
    // The picture has the size CoverImage::fitted gives for the original 1200 by 900 at
    // CoverImage::shownSide.
    QCOMPARE(shown.size(), CoverImage::fitted(cover.size(), CoverImage::shownSide));
    // The fill is uniform, so the colour survives scaling unchanged.
    QCOMPARE(shown.pixelColor(10, 10), QColor(200, 90, 40));

    // A track without a cover takes the picture away again.
    QVERIFY(player.command(QStringLiteral("track Bare Song\tBand\t200")));
    QTRY_VERIFY_WITH_TIMEOUT(page->visual()->frame().artwork.isNull(), SlowProcessTimeout);

    player.quit();
    card.model->media()->stop();
}

void MusicTransportTest::seekBarSendsThePositionDraggedTo()
{
    CardFixture card(std::nullopt, true, adapterFolder());
    MusicPage *page = connectedMusicPage(card);
    QVERIFY(page);
    TestMprisPlayerProcess player;
    QVERIFY(player.start(QStringLiteral("seektest"), QStringLiteral("org.example.SeekTest")));
    QVERIFY(player.command(QStringLiteral("track Long Song\tBand\t200")));
    // Paused, so elapsed time does not move during the drag and the exact comparisons below hold.
    QVERIFY(player.command(QStringLiteral("pause")));
    // Dragging only makes sense once the progress is shown and the bar reports the track as
    // seekable.
    QTRY_VERIFY_WITH_TIMEOUT(page->progress()->isVisible() && page->progress()->bar()->isSeekable(), SlowProcessTimeout);

    // Press at a quarter, drag to three quarters: the time under the pointer follows, and the
    // release sends that position for this track.
    SeekBar *bar = page->progress()->seekBar();
    const int y = bar->height() / 2;
    const int x = bar->width() * 3 / 4;
    // The expected time is the drag end's share of the 200-second track, rounded to three decimals
    // through a string; for example a 400-pixel bar gives x = 300 and 150.000 seconds.
    const double seconds = QString::number(200.0 * x / bar->width(), 'f', 3).toDouble();
    // Builds the expected SetPosition argument: the track path and the position in whole
    // microseconds, so 150 seconds gives "/org/tavelin/track/1 150000000".
    const auto position = [](double seconds) {
        return QStringLiteral("/org/tavelin/track/1 %1").arg(qint64(std::llround(seconds * 1e6)));
    };
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 4, y));
    QTest::mouseMove(bar, QPoint(x, y));
    // While the button is held, the drag time text follows the pointer and no call has reached the
    // player yet.
    QCOMPARE(page->progress()->dragTimeText(), mediaTime(seconds));
    QVERIFY(player.calls().isEmpty());
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
    // On release the drag text clears and elapsed shows the released time at once, before the
    // player answers.
    QVERIFY(page->progress()->dragTimeText().isEmpty());
    QCOMPARE(page->progress()->elapsedText(), mediaTime(seconds));
    QVERIFY(player.waitForCall(QStringLiteral("SetPosition"), SlowProcessTimeout));
    QCOMPARE(player.lastCall(QStringLiteral("SetPosition")), position(seconds));
    // The player's own report of the new position comes back into the snapshot.
    QTRY_COMPARE_WITH_TIMEOUT(card.model->media()->snapshot()->elapsed, seconds, SlowProcessTimeout);

    // With the card's focus on a transport button, Right goes five seconds on.
    card.control(QStringLiteral("Play"))->setFocus();
    // Right on a focused transport button seeks five seconds on instead of pressing the button;
    // the check below confirms no PlayPause was sent.
    QTest::keyClick(card.control(QStringLiteral("Play")), Qt::Key_Right);
    QTRY_COMPARE_WITH_TIMEOUT(player.lastCall(QStringLiteral("SetPosition")), position(seconds + 5), SlowProcessTimeout);
    QVERIFY(!player.calls().contains(QStringLiteral("PlayPause")));
    QTRY_COMPARE_WITH_TIMEOUT(card.model->media()->runningCommandCount(), 0, SlowProcessTimeout);
    QVERIFY(!card.model->media()->error());
    player.quit();
    card.model->media()->stop();
}

void MusicTransportTest::volumeFollowsTheSliderTheStripAndThePlayer()
{
    CardFixture card(std::nullopt, true, adapterFolder());
    MusicPage *page = connectedMusicPage(card);
    QVERIFY(page);
    TestMprisPlayerProcess player;
    QVERIFY(player.start(QStringLiteral("volumetest"), QStringLiteral("org.example.VolumeTest")));
    // Set before the track, so the slider starts at 0.5.
    QVERIFY(player.command(QStringLiteral("volume 0.5")));
    QVERIFY(player.command(QStringLiteral("track Loud Song\tBand\t200")));
    QVERIFY(player.command(QStringLiteral("play")));
    QTRY_VERIFY_WITH_TIMEOUT(card.control(QStringLiteral("Volume")), SlowProcessTimeout);
    TintedSlider *slider = page->volumeSlider();
    QCOMPARE(slider->realValue(), 0.5);

    // Dragging the slider to its end turns the player up.
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() / 2, slider->height() / 2));
    QTest::mouseMove(slider, QPoint(slider->width() - 1, slider->height() / 2));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() - 1, slider->height() / 2));
    QTRY_COMPARE_WITH_TIMEOUT(player.lastCall(QStringLiteral("SetVolume")), QStringLiteral("1"), SlowProcessTimeout);

    // A change made elsewhere moves the slider, whatever the player says (clamped into 0 … 1).
    QVERIFY(player.command(QStringLiteral("volume 0.3")));
    QTRY_COMPARE_WITH_TIMEOUT(slider->realValue(), 0.3, SlowProcessTimeout);
    // The player reports 4; the slider shows it clamped to 1.0.
    QVERIFY(player.command(QStringLiteral("volume 4")));
    QTRY_COMPARE_WITH_TIMEOUT(slider->realValue(), 1.0, SlowProcessTimeout);
    QVERIFY(player.command(QStringLiteral("volume 0.3")));
    QTRY_COMPARE_WITH_TIMEOUT(slider->realValue(), 0.3, SlowProcessTimeout);

    // A notch down on the slider, then two up on the collapsed strip: five percent each.
    sendWheel(slider, slider->rect().center(), -120);
    QTRY_COMPARE_WITH_TIMEOUT(player.lastCall(QStringLiteral("SetVolume")), QStringLiteral("0.25"), SlowProcessTimeout);
    // Waits for that command to finish, so the two notches on the strip below go on from 0.25.
    QTRY_COMPARE_WITH_TIMEOUT(card.model->media()->runningCommandCount(), 0, SlowProcessTimeout);
    card.collapse();
    auto *strip = card.view->findChild<CompactMusicBar *>();
    QTRY_VERIFY(strip && strip->isVisible());
    // Two notches up: 0.25 to 0.30 to 0.35; only the last SetVolume is compared.
    sendWheel(card.view.get(), strip->geometry().center(), 120);
    sendWheel(card.view.get(), strip->geometry().center(), 120);
    QTRY_COMPARE_WITH_TIMEOUT(player.lastCall(QStringLiteral("SetVolume")), QStringLiteral("0.35"), SlowProcessTimeout);
    // The model's volume is optional and now holds the value the player reported back.
    QTRY_COMPARE_WITH_TIMEOUT(card.model->media()->volume(), std::optional(0.35), SlowProcessTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(card.model->media()->runningCommandCount(), 0, SlowProcessTimeout);
    QVERIFY(!card.model->media()->error());
    player.quit();
    card.model->media()->stop();
}

void MusicTransportTest::togglesCycleThePlayerAndHideWithoutSupport()
{
    CardFixture card(std::nullopt, true, adapterFolder());
    QVERIFY(connectedMusicPage(card));
    TestMprisPlayerProcess player;
    QVERIFY(player.start(QStringLiteral("toggletest"), QStringLiteral("org.example.ToggleTest")));
    QVERIFY(player.command(QStringLiteral("track Round Song\tBand\t200")));
    QVERIFY(player.command(QStringLiteral("play")));
    QTRY_VERIFY_WITH_TIMEOUT(card.control(QStringLiteral("Shuffle")) && card.control(QStringLiteral("Repeat")),
                             SlowProcessTimeout);
    auto *shuffle = card.control<SymbolButton>(QStringLiteral("Shuffle"));
    QVERIFY(!shuffle->isChecked());
    // The click sends SetShuffle with "1", and the button shows as checked once the player's
    // answer arrives.
    QVERIFY(card.click(QStringLiteral("Shuffle")));
    QVERIFY(player.waitForCall(QStringLiteral("SetShuffle"), SlowProcessTimeout));
    QCOMPARE(player.lastCall(QStringLiteral("SetShuffle")), QStringLiteral("1"));
    QTRY_VERIFY_WITH_TIMEOUT(shuffle->isChecked(), SlowProcessTimeout);

    // Off → playlist → track → off, each step as the player reports it.
    auto *repeat = card.control<SymbolButton>(QStringLiteral("Repeat"));
    // Playlist and None share the "repeat" symbol and differ only in isChecked; Track uses
    // "repeat.1".
    for (const auto &[sent, symbol] : {std::pair{QStringLiteral("Playlist"), QStringLiteral("repeat")},
                                       std::pair{QStringLiteral("Track"), QStringLiteral("repeat.1")},
                                       std::pair{QStringLiteral("None"), QStringLiteral("repeat")}}) {
        QVERIFY(card.click(QStringLiteral("Repeat")));
        QTRY_COMPARE_WITH_TIMEOUT(player.lastCall(QStringLiteral("SetLoopStatus")), sent, SlowProcessTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(repeat->isChecked(), sent != QLatin1String("None"), SlowProcessTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(repeat->symbol(), symbol, SlowProcessTimeout);
        // Each click waits for the previous command to finish, so every step starts from a settled
        // state.
        QTRY_COMPARE_WITH_TIMEOUT(card.model->media()->runningCommandCount(), 0, SlowProcessTimeout);
    }
    // A change made in the player shows too.
    QVERIFY(player.command(QStringLiteral("shuffle 0")));
    QTRY_VERIFY_WITH_TIMEOUT(!shuffle->isChecked(), SlowProcessTimeout);

    // A player without them: no toggles, no volume, a plain progress line.
    TestMprisPlayerProcess basic;
    QVERIFY(basic.start(QStringLiteral("basictoggles"), QStringLiteral("org.example.Basic"), true));
    QVERIFY(basic.command(QStringLiteral("track Plain Song\tBand\t200")));
    QVERIFY(basic.command(QStringLiteral("play")));
    QTRY_VERIFY_WITH_TIMEOUT(card.visibleTexts().contains(QStringLiteral("Plain Song")), SlowProcessTimeout);
    QVERIFY(!card.control(QStringLiteral("Shuffle")));
    QVERIFY(!card.control(QStringLiteral("Repeat")));
    QVERIFY(!card.control(QStringLiteral("Volume")));
    // Fetched again because the page returned by connectedMusicPage was not kept.
    auto *page = qobject_cast<MusicPage *>(card.view->content()->pageArea()->currentWidget());
    // The progress is still shown for this player, but the bar does not accept seeking.
    QVERIFY(page->progress()->isVisible() && !page->progress()->bar()->isSeekable());
    QVERIFY(!card.model->media()->error());
    basic.quit();
    player.quit();
    card.model->media()->stop();
}

void MusicTransportTest::togglesClickedAgainBeforeThePlayerAnswersGoOnFromTheFirstClick()
{
    CardFixture card(std::nullopt, true, adapterFolder());
    QVERIFY(connectedMusicPage(card));
    TestMprisPlayerProcess player;
    QVERIFY(player.start(QStringLiteral("quicktoggles"), QStringLiteral("org.example.QuickToggles")));
    QVERIFY(player.command(QStringLiteral("track Quick Song\tBand\t200")));
    QVERIFY(player.command(QStringLiteral("play")));
    QTRY_VERIFY_WITH_TIMEOUT(card.control(QStringLiteral("Shuffle")) && card.control(QStringLiteral("Repeat")),
                             SlowProcessTimeout);
    auto *shuffle = card.control<SymbolButton>(QStringLiteral("Shuffle"));
    auto *repeat = card.control<SymbolButton>(QStringLiteral("Repeat"));
    // Keeps only the calls of one method, matched as the method name followed by a space, so each
    // entry keeps its argument.
    const auto callsOf = [&player](const QString &method) {
        return player.calls().filter(QRegularExpression(QLatin1Char('^') + method + QLatin1Char(' ')));
    };

    // The player takes a while over each change: every second click comes while the first is
    // on its way, and goes on from what the first asked for.
    QVERIFY(player.command(QStringLiteral("slow-writes 400")));
    QVERIFY(card.click(QStringLiteral("Shuffle")));
    QVERIFY(card.click(QStringLiteral("Repeat")));
    // The buttons change as soon as they are clicked, before any answer: shuffle on, repeat at
    // Playlist, which shows the "repeat" symbol.
    QVERIFY(shuffle->isChecked());
    QCOMPARE(repeat->symbol(), QStringLiteral("repeat"));
    // Waiting for the first SetShuffle to arrive makes sure the next clicks overlap a change still
    // being written.
    QVERIFY(player.waitForCall(QStringLiteral("SetShuffle"), SlowProcessTimeout));
    QVERIFY(card.click(QStringLiteral("Shuffle")));
    QVERIFY(card.click(QStringLiteral("Repeat")));
    // The second clicks go on from what the first asked for: shuffle back off, and repeat from
    // Playlist to Track.
    QVERIFY(!shuffle->isChecked());
    QCOMPARE(repeat->symbol(), QStringLiteral("repeat.1"));

    // Each reaches the player in the order clicked, and the player ends on the second.
    QTRY_COMPARE_WITH_TIMEOUT(callsOf(QStringLiteral("SetShuffle")),
                              QStringList({QStringLiteral("SetShuffle 1"), QStringLiteral("SetShuffle 0")}),
                              SlowProcessTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(callsOf(QStringLiteral("SetLoopStatus")),
                              QStringList({QStringLiteral("SetLoopStatus Playlist"), QStringLiteral("SetLoopStatus Track")}),
                              SlowProcessTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(card.model->media()->runningCommandCount(), 0, SlowProcessTimeout);
    // The player ends on what the second clicks asked for.
    QTRY_COMPARE_WITH_TIMEOUT(card.model->media()->snapshot()->loopStatus, std::optional(LoopStatus::Track),
                              SlowProcessTimeout);
    // The two settings are written independently: either may land last.
    QTRY_VERIFY_WITH_TIMEOUT(!card.model->media()->snapshot()->shuffle.value_or(true), SlowProcessTimeout);
    QVERIFY(!shuffle->isChecked());
    QCOMPARE(repeat->symbol(), QStringLiteral("repeat.1"));
    QVERIFY(!card.model->media()->error());
    player.quit();
    card.model->media()->stop();
}

void MusicTransportTest::chosenPlayerStaysUntilAnotherBeginsPlaying()
{
    CardFixture card(std::nullopt, true, adapterFolder());
    MusicPage *page = connectedMusicPage(card);
    QVERIFY(page);
    TestMprisPlayerProcess first;
    QVERIFY(first.start(QStringLiteral("choosefirst"), QStringLiteral("org.example.ChooseFirst")));
    QVERIFY(first.command(QStringLiteral("track First Song\tBand\t200")) && first.command(QStringLiteral("play")));
    QTRY_VERIFY_WITH_TIMEOUT(card.visibleTexts().contains(QStringLiteral("First Song")), SlowProcessTimeout);
    // One player: the name is only a name.
    QVERIFY(!card.control(QStringLiteral("Choose player")));

    TestMprisPlayerProcess second;
    QVERIFY(second.start(QStringLiteral("choosesecond"), QStringLiteral("org.example.ChooseSecond")));
    QVERIFY(second.command(QStringLiteral("track Second Song\tBand\t200")) && second.command(QStringLiteral("play")));
    QTRY_VERIFY_WITH_TIMEOUT(card.visibleTexts().contains(QStringLiteral("Second Song")), SlowProcessTimeout);
    // With two players, the player name becomes a control that opens a chooser.
    QTRY_VERIFY_WITH_TIMEOUT(card.control(QStringLiteral("Choose player")), SlowProcessTimeout);

    // The list names each player and what it plays, the shown one ticked.
    QMenu *menu = page->playerMenu();
    // Emitting aboutToShow fills the menu without opening it on screen.
    Q_EMIT menu->aboutToShow();
    const QList<QAction *> entries = menu->actions();
    QCOMPARE(entries.size(), 2);
    // Each entry reads as the player name, a dash, then title · artist; the second player, the one
    // that began playing last, is the ticked one.
    QCOMPARE(entries.at(0)->text(), QStringLiteral("ChooseFirst — First Song · Band"));
    QVERIFY(!entries.at(0)->isChecked());
    QVERIFY(entries.at(1)->isChecked());
    // Choosing the first player puts its track back on the card.
    entries.at(0)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(card.visibleTexts().contains(QStringLiteral("First Song")), SlowProcessTimeout);

    // It stays while the other changes track, and the transport reaches it.
    QVERIFY(second.command(QStringLiteral("track Second Song B\tBand\t200")));
    // players.value(1) gives a default entry while the list is shorter, so the wait goes on until
    // the second player's new title arrives.
    QTRY_VERIFY_WITH_TIMEOUT(card.model->media()->snapshot()->players.value(1).title == QLatin1String("Second Song B"),
                             SlowProcessTimeout);
    QVERIFY(card.visibleTexts().contains(QStringLiteral("First Song")));
    // Next goes to the chosen player, not to the one that began playing last.
    QVERIFY(card.click(QStringLiteral("Next track")));
    QVERIFY(first.waitForCall(QStringLiteral("Next"), SlowProcessTimeout));

    // Until the other begins playing again (once its pause has been seen).
    QVERIFY(second.command(QStringLiteral("pause")));
    // The pause has to appear in the snapshot first, so the following play counts as the other
    // player beginning to play again.
    QTRY_VERIFY_WITH_TIMEOUT(!card.model->media()->snapshot()->players.value(1).playing, SlowProcessTimeout);
    QVERIFY(second.command(QStringLiteral("play")));
    QTRY_VERIFY_WITH_TIMEOUT(card.visibleTexts().contains(QStringLiteral("Second Song B")), SlowProcessTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(card.model->media()->runningCommandCount(), 0, SlowProcessTimeout);
    QVERIFY(!card.model->media()->error());
    second.quit();
    first.quit();
    card.model->media()->stop();
}

// Supplies main for this test class.
TAVELIN_TEST_MAIN(MusicTransportTest)
#include "tst_musictransport.moc"
