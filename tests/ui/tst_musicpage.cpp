// The Music page: what plays, its progress, the transport, the style chips and the artwork
// options, driven by accessible name on the offscreen platform.
#include "CardFixture.h"
#include "TestMain.h"

#include "audio/LiveSpectrum.h"
#include "core/Model.h"
#include "core/ModuleDefinition.h"
#include "media/UniversalMedia.h"
#include "ui/CardContent.h"
#include "ui/PageArea.h"
#include "ui/kit/CapsuleButton.h"
#include "ui/kit/CardEnvironment.h"
#include "ui/kit/LinearProgress.h"
#include "ui/kit/LinkButton.h"
#include "ui/kit/SeekBar.h"
#include "ui/kit/SymbolButton.h"
#include "ui/kit/TextLabel.h"
#include "ui/pages/MusicPage.h"
#include "ui/pages/MusicProgress.h"
#include "ui/pages/MusicTimes.h"
#include "ui/visuals/MusicVisual.h"
#include "ui/visuals/PlaybackTimeline.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

// Every snapshot from track() carries this fixed UTC instant as its timestamp, so position() can
// be asked for a moment a known number of seconds after it.
const QDateTime Stamp(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
// Fed to the time, position, duration and layout cases to check that a value that is not a number
// never reaches what is shown.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Builds a snapshot with a fixed title, artist and player id. Duration and elapsed default to
// zero, and the progress cases treat a zero duration as a stream without a length.
MediaSnapshot track(bool playing, double duration = 0, double elapsed = 0)
{
    MediaSnapshot snapshot;
    snapshot.title = QStringLiteral("Song");
    snapshot.artist = QStringLiteral("Band");
    snapshot.bundle = QStringLiteral("org.example.Player");
    snapshot.playing = playing;
    snapshot.duration = duration;
    snapshot.elapsed = elapsed;
    snapshot.timestamp = Stamp;
    return snapshot;
}

// Encodes an 8 by 8 red image as PNG in memory. These are artwork bytes that decode, unlike the
// undecodable bytes used elsewhere.
QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Reads back what the platform wrote to its preferences file. If the file cannot be opened, an
// empty object comes back, and invalid JSON also yields an empty object, so a missing key makes
// the later comparison fail instead of crashing.
QJsonObject storedPreferences(const FakePlatform &platform)
{
    QFile file(platform.preferencesPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A card open on the Music page.
class MusicCard : public CardFixture
{
public:
    // By default no resource directory is given; the connect test passes an empty temporary
    // directory instead. Reduced motion is on by default, so styles switch without animation; the
    // cross-fade test turns it off.
    explicit MusicCard(const QString &resourceDirectory = QString(), bool reduceMotion = true)
        : CardFixture(std::nullopt, reduceMotion, resourceDirectory)
    {
        // Link presses land in the fake opener, whose opened list the album test inspects.
        view->environment()->setUrlOpener(&platform.urlOpener);
        expand();
        // Manual selection is switched on before Music is chosen. The events are then processed so
        // the page area has switched before any test reads its current widget.
        model->setManualSelection(true);
        model->setSelected(Pages::Music);
        QApplication::processEvents();
    }

    // Null when the current page is not a MusicPage, which the placeholder test checks before
    // using it.
    MusicPage *page() const { return qobject_cast<MusicPage *>(view->content()->pageArea()->currentWidget()); }
    UniversalMedia *media() const { return model->media(); }
    // Every update goes through showPreview and then the event loop, so layout and visibility have
    // settled before the caller asserts.
    void show(const UniversalMedia::Preview &preview)
    {
        media()->showPreview(preview);
        QApplication::processEvents();
    }
    // Wraps a bare snapshot, or none, in a default Preview; its other fields keep their defaults.
    void show(const std::optional<MediaSnapshot> &snapshot)
    {
        UniversalMedia::Preview preview;
        preview.snapshot = snapshot;
        show(preview);
    }
    // Searches the whole view for the first visible label with exactly this text. Hidden labels
    // are skipped, so a null result means the text is not on screen, which several tests assert
    // with a negation.
    TextLabel *label(const QString &text) const
    {
        const QList<TextLabel *> labels = view->findChildren<TextLabel *>();
        for (TextLabel *label : labels) {
            if (label->isVisible() && label->text() == text)
                return label;
        }
        return nullptr;
    }
    // Transport buttons are found by accessible name, so the name changes with state: the same
    // button answers to Play or to Pause.
    SymbolButton *transport(const QString &name) const { return control<SymbolButton>(name); }
};

} // namespace

class MusicPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mediaTimeText_data();
    void mediaTimeText();
    void position_data();
    void position();

    void withoutSnapshotShowsPlaceholders();
    void trackShowsItsDetails();
    void skipButtonsFollowThePlayer_data();
    void skipButtonsFollowThePlayer();
    void progressOnlyWithAPositiveDuration_data();
    void progressOnlyWithAPositiveDuration();
    void progressTicksOnlyWhilePlayingOnScreen();
    void playerControlsOnlyWhenOffered_data();
    void playerControlsOnlyWhenOffered();
    void soughtPositionHoldsUntilThePlayerAnswers();
    void chipPressPersistsTheStyleAndRedrawsTheVisual();
    void chipPressCrossFadesTheVisual();
    void onlineArtworkToggleFlipsAndPersists();
    void liveSpectrumSwitchFlipsAndPersists();
    void artworkLine();
    void viewAlbumOpensItsUrl();
    void connectStartsTheServiceWhenTheAdapterIsMissing();
    void errorTextInOrange();
    void everyLineFitsThePage();
    void badInputKeepsTheLayout();
};

// Times read as whole minutes and seconds with the fraction cut off, so 65.9 gives 65 seconds, one
// minute and five. Hours are not split out, so 3725 is 62 minutes and 5 seconds. Negative, NaN and
// infinite inputs all show 0:00. For 1e12, dividing by 60 gives 16666666666 whole minutes, and
// 16666666666 times 60 is 999999999960, leaving 40 seconds.
void MusicPageTest::mediaTimeText_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0:00");
    QTest::newRow("fraction drops") << 65.9 << QStringLiteral("1:05");
    QTest::newRow("past an hour stays minutes") << 3725.0 << QStringLiteral("62:05");
    QTest::newRow("negative") << -3.0 << QStringLiteral("0:00");
    QTest::newRow("just under a minute") << 59.999 << QStringLiteral("0:59");
    QTest::newRow("not a number") << NaN << QStringLiteral("0:00");
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << QStringLiteral("0:00");
    QTest::newRow("huge") << 1e12 << QStringLiteral("16666666666:40");
}

void MusicPageTest::mediaTimeText()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    // mediaTime is the free function under test for the time texts; these rows fix its output.
    QCOMPARE(mediaTime(seconds), text);
}

// While playing, the expected position is elapsed plus rate times the seconds since the timestamp.
// It is kept at zero or more and capped at a positive duration, so 190 elapsed plus 60 seconds
// gives 250, capped to 200. A NaN elapsed counts as zero, so 5 seconds later gives 5. A NaN rate
// adds nothing. A NaN or zero duration sets no cap, so 10 plus 5 gives 15.
void MusicPageTest::position_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("secondsLater");
    QTest::addColumn<double>("position");
    QTest::newRow("playing advances") << true << 10.0 << 1.0 << 200.0 << 5.0 << 15.0;
    QTest::newRow("playing advances by the rate") << true << 10.0 << 2.0 << 200.0 << 5.0 << 20.0;
    QTest::newRow("rate 0 stays") << true << 10.0 << 0.0 << 200.0 << 5.0 << 10.0;
    QTest::newRow("paused stays frozen") << false << 10.0 << 1.0 << 200.0 << 500.0 << 10.0;
    QTest::newRow("clock skew past the duration") << true << 190.0 << 1.0 << 200.0 << 60.0 << 200.0;
    QTest::newRow("elapsed past the duration") << false << 250.0 << 1.0 << 200.0 << 0.0 << 200.0;
    QTest::newRow("future timestamp adds nothing") << true << 10.0 << 1.0 << 200.0 << -30.0 << 10.0;
    QTest::newRow("negative elapsed") << false << -4.0 << 1.0 << 200.0 << 0.0 << 0.0;
    QTest::newRow("live stream is not capped") << true << 10.0 << 1.0 << 0.0 << 5.0 << 15.0;
    QTest::newRow("elapsed not a number") << true << NaN << 1.0 << 200.0 << 5.0 << 5.0;
    QTest::newRow("rate not a number") << true << 10.0 << NaN << 200.0 << 5.0 << 10.0;
    QTest::newRow("duration not a number") << true << 10.0 << 1.0 << NaN << 5.0 << 15.0;
    QTest::newRow("huge elapsed and rate") << true << 1e12 << 1e6 << 300.0 << 5.0 << 300.0;
}

void MusicPageTest::position()
{
    QFETCH(bool, playing);
    QFETCH(double, elapsed);
    QFETCH(double, rate);
    QFETCH(double, duration);
    QFETCH(double, secondsLater);
    QFETCH(double, position);
    MediaSnapshot snapshot = track(playing, duration, elapsed);
    snapshot.rate = rate;
    // The offset is turned into milliseconds, so a negative offset asks for a moment before the
    // timestamp.
    const double shown = snapshot.position(Stamp.addMSecs(qint64(secondsLater * 1000)));
    // Checked first so that a NaN or an infinity fails here rather than only as a mismatched
    // comparison.
    QVERIFY(std::isfinite(shown));
    QCOMPARE(shown, position);
}

void MusicPageTest::withoutSnapshotShowsPlaceholders()
{
    MusicCard card;
    // page() must already be a MusicPage right after construction.
    QVERIFY(card.page());
    card.show(std::nullopt);
    QVERIFY(card.label(QStringLiteral("Your soundtrack, closer.")));
    QVERIFY(card.label(QStringLiteral("Play music in an app or browser.")));
    QVERIFY(card.label(QStringLiteral("System Now Playing")));
    QVERIFY(!card.page()->progress()->isVisible());
    // With nothing playing, all three transport buttons exist but are disabled, and the middle one
    // answers to Play.
    for (const QString &name : {QStringLiteral("Previous track"), QStringLiteral("Play"), QStringLiteral("Next track")}) {
        QVERIFY2(card.transport(name), qPrintable(name));
        QVERIFY2(!card.transport(name)->isEnabled(), qPrintable(name));
    }
    QCOMPARE(card.transport(QStringLiteral("Play"))->symbol(), QStringLiteral("play.fill"));
    QVERIFY(!card.page()->visual()->frame().playing);
    // click() reports false here because the button is disabled.
    QVERIFY(!card.click(QStringLiteral("Play")));
}

void MusicPageTest::trackShowsItsDetails()
{
    MusicCard card;
    card.show(track(true));
    QVERIFY(card.label(QStringLiteral("Song")));
    QVERIFY(card.label(QStringLiteral("Band")));
    // No desktop entry for the player: the last word of its id, drawn in capitals.
    TextLabel *source = card.label(QStringLiteral("Player"));
    QVERIFY(source);
    // The label is found by the text as given, while its first drawn line is checked for capitals,
    // so the capitals come from how the label draws rather than from its text.
    QVERIFY(source->visibleLines(source->width()).first().startsWith(QStringLiteral("PLAYER")));
    SymbolButton *pause = card.transport(QStringLiteral("Pause"));
    QVERIFY(pause && pause->isEnabled());
    QCOMPARE(pause->symbol(), QStringLiteral("pause.fill"));
    QVERIFY(card.page()->visual()->frame().playing);

    // Pausing swaps the middle button's name back to Play, so it is fetched again by that name
    // rather than reused.
    card.show(track(false));
    QCOMPARE(card.transport(QStringLiteral("Play"))->symbol(), QStringLiteral("play.fill"));
    QVERIFY(!card.page()->visual()->frame().playing);
}

void MusicPageTest::skipButtonsFollowThePlayer_data()
{
    QTest::addColumn<bool>("canGoPrevious");
    QTest::addColumn<bool>("canGoNext");
    QTest::newRow("both") << true << true;
    QTest::newRow("no next") << true << false;
    QTest::newRow("no previous") << false << true;
    QTest::newRow("neither") << false << false;
}

void MusicPageTest::skipButtonsFollowThePlayer()
{
    QFETCH(bool, canGoPrevious);
    QFETCH(bool, canGoNext);
    MusicCard card;
    MediaSnapshot snapshot = track(true);
    snapshot.canGoPrevious = canGoPrevious;
    snapshot.canGoNext = canGoNext;
    card.show(snapshot);
    QCOMPARE(card.transport(QStringLiteral("Previous track"))->isEnabled(), canGoPrevious);
    QCOMPARE(card.transport(QStringLiteral("Next track"))->isEnabled(), canGoNext);
    QVERIFY(card.transport(QStringLiteral("Pause"))->isEnabled());
    // click() returns whether the press went through, so it follows the Next button's enabled
    // state.
    QCOMPARE(card.click(QStringLiteral("Next track")), canGoNext);
    // A preview stands for no real player: the press must not reach one on the desktop.
    QCOMPARE(card.media()->runningCommandCount(), 0);

    // A player that flips its answer on every line: the buttons follow, nothing else moves.
    for (int flip = 0; flip < 200; ++flip) {
        // Even passes enable Next and odd ones disable it, so the 200 updates alternate.
        snapshot.canGoNext = flip % 2 == 0;
        card.show(snapshot);
        QCOMPARE(card.transport(QStringLiteral("Next track"))->isEnabled(), snapshot.canGoNext);
    }
    // After all the flips, the title is still shown.
    QVERIFY(card.label(QStringLiteral("Song")));
}

// Only a finite duration above zero shows the bar; zero, negative, NaN and infinite durations all
// hide it.
void MusicPageTest::progressOnlyWithAPositiveDuration_data()
{
    QTest::addColumn<double>("duration");
    QTest::addColumn<bool>("shown");
    QTest::newRow("a song") << 243.0 << true;
    QTest::newRow("live stream") << 0.0 << false;
    QTest::newRow("negative") << -5.0 << false;
    QTest::newRow("not a number") << NaN << false;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false;
}

void MusicPageTest::progressOnlyWithAPositiveDuration()
{
    QFETCH(double, duration);
    QFETCH(bool, shown);
    MusicCard card;
    // A paused track at 61 seconds, so the position stays put while the texts are read.
    card.show(track(false, duration, 61));
    MusicProgress *progress = card.page()->progress();
    QCOMPARE(progress->isVisible(), shown);
    if (!shown)
        return;
    // 61 seconds shows as 1:01 and 243 as 4:03, since 4 times 60 is 240. The bar fraction is
    // elapsed over duration.
    QCOMPARE(progress->elapsedText(), QStringLiteral("1:01"));
    QCOMPARE(progress->durationText(), QStringLiteral("4:03"));
    QCOMPARE(progress->bar()->fraction(), 61.0 / 243.0);
}

void MusicPageTest::progressTicksOnlyWhilePlayingOnScreen()
{
    MusicCard card;
    MediaSnapshot playing = track(true, 200, 10);
    // Stamped with the fake clock's own time, so the first reading is exactly the elapsed value.
    playing.timestamp = card.platform.clock.now();
    card.show(playing);
    MusicProgress *progress = card.page()->progress();
    QCOMPARE(progress->elapsedText(), QStringLiteral("0:10"));
    QVERIFY(progress->isTicking());
    // Each tick interval advances the shown time by one second, so one interval gives 0:11 and
    // three more give 0:14.
    card.platform.clock.advance(MusicProgress::TickInterval);
    QCOMPARE(progress->elapsedText(), QStringLiteral("0:11"));
    card.platform.clock.advance(3 * MusicProgress::TickInterval);
    QCOMPARE(progress->elapsedText(), QStringLiteral("0:14"));

    // Paused: the position is frozen and nothing ticks.
    MediaSnapshot paused = playing;
    paused.playing = false;
    paused.elapsed = 14;
    paused.timestamp = card.platform.clock.now();
    card.show(paused);
    QVERIFY(!progress->isTicking());
    // Five more seconds on the clock change nothing while paused.
    card.platform.clock.advance(5);
    QCOMPARE(progress->elapsedText(), QStringLiteral("0:14"));

    // Behind another page or a closed card, nothing ticks either.
    card.show(playing);
    QVERIFY(progress->isTicking());
    // Switching to another page stops the ticking, and coming back restarts it. Each selection
    // change needs the event loop to take effect.
    card.model->setSelected(Pages::Focus);
    QApplication::processEvents();
    QVERIFY(!progress->isTicking());
    card.model->setSelected(Pages::Music);
    QApplication::processEvents();
    QVERIFY(progress->isTicking());
    // Collapsing the card hides the progress and stops both its ticking and the visual's timeline.
    card.collapse();
    QVERIFY(!progress->isVisible());
    QVERIFY(!progress->isTicking());
    QVERIFY(!card.page()->visual()->timeline().isTicking());
}

// A seekable bar needs both canSeek and a positive duration, so the live stream row offers seeking
// yet expects a bar that cannot be sought. A volume of zero expects an Unmute control instead of
// Mute. The player chooser appears only with more than one player.
void MusicPageTest::playerControlsOnlyWhenOffered_data()
{
    QTest::addColumn<bool>("canSeek");
    QTest::addColumn<double>("duration");
    QTest::addColumn<std::optional<double>>("volume");
    QTest::addColumn<bool>("offersModes"); // shuffle and repeat
    QTest::addColumn<int>("players");
    QTest::addColumn<bool>("seekable");
    QTest::newRow("a basic player") << false << 200.0 << std::optional<double>() << false << 1 << false;
    QTest::newRow("everything") << true << 200.0 << std::optional(0.4) << true << 2 << true;
    QTest::newRow("seeking a live stream") << true << 0.0 << std::optional<double>() << false << 1 << false;
    QTest::newRow("volume only, silent") << false << 200.0 << std::optional(0.0) << false << 3 << false;
}

void MusicPageTest::playerControlsOnlyWhenOffered()
{
    QFETCH(bool, canSeek);
    QFETCH(double, duration);
    QFETCH(std::optional<double>, volume);
    QFETCH(bool, offersModes);
    QFETCH(int, players);
    QFETCH(bool, seekable);
    MusicCard card;
    MediaSnapshot snapshot = track(true, duration);
    snapshot.canSeek = canSeek;
    snapshot.volume = volume;
    if (offersModes) {
        snapshot.shuffle = true;
        snapshot.loopStatus = LoopStatus::Track;
    }
    // Each player gets a distinct id built from its index.
    for (int i = 0; i < players; ++i)
        snapshot.players.append({QStringLiteral("org.mpris.MediaPlayer2.p%1").arg(i), QString(), QStringLiteral("Song"), QString(), true});
    // Where the transport is placed without them, once the layout has settled.
    card.show(track(true, duration));
    QApplication::processEvents();
    const QPoint placed = card.transport(QStringLiteral("Previous track"))->mapTo(card.view.get(), QPoint());
    card.show(snapshot);
    QApplication::processEvents();

    QCOMPARE(card.page()->progress()->bar()->isSeekable(), seekable);
    // A bar that cannot be sought also takes no keyboard focus.
    QCOMPARE(card.page()->progress()->bar()->focusPolicy() != Qt::NoFocus, seekable);
    QCOMPARE(card.control(QStringLiteral("Volume")) != nullptr, volume.has_value());
    if (volume)
        QVERIFY(card.control(*volume > 0 ? QStringLiteral("Mute") : QStringLiteral("Unmute")));
    QCOMPARE(card.control(QStringLiteral("Shuffle")) != nullptr, offersModes);
    QCOMPARE(card.control(QStringLiteral("Repeat")) != nullptr, offersModes);
    if (offersModes) {
        QVERIFY(card.transport(QStringLiteral("Shuffle"))->isChecked());
        // Shuffle switched on shows as checked, and repeating a single track is drawn with its own
        // symbol.
        QCOMPARE(card.transport(QStringLiteral("Repeat"))->symbol(), QStringLiteral("repeat.1"));
    }
    QCOMPARE(card.control(QStringLiteral("Choose player")) != nullptr, players > 1);
    // The transport stays where it was placed, whatever joins it.
    QCOMPARE(card.transport(QStringLiteral("Previous track"))->mapTo(card.view.get(), QPoint()), placed);
}

// A seek shows the requested position until the player reports or the hold runs out. After that,
// the last reported position returns.
void MusicPageTest::soughtPositionHoldsUntilThePlayerAnswers()
{
    MusicCard card;
    MediaSnapshot paused = track(false, 200, 50);
    paused.canSeek = true;
    // Not connected: the requests go nowhere, and no refusal comes back to end the hold.
    UniversalMedia::Preview offline;
    offline.connected = false;
    offline.snapshot = paused;
    card.show(offline);
    MusicProgress *progress = card.page()->progress();
    QSignalSpy sought(progress, &MusicProgress::seekRequested);

    // A click sends where it landed and shows it at once; it is dropped if the player says
    // nothing within the hold, also for a paused track.
    SeekBar *bar = progress->seekBar();
    // A click at the middle of the bar. Because the width is halved with integer division, the
    // target is that pixel over the full width times the 200-second duration, which is not always
    // exactly 100.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() / 2));
    QCOMPARE(sought.size(), 1);
    const double target = sought.at(0).at(0).toDouble();
    QCOMPARE(target, bar->width() / 2 / double(bar->width()) * 200);
    QCOMPARE(progress->position(), target);
    // The held position keeps the tick timer running even though the track is paused.
    QVERIFY(progress->isTicking());
    card.platform.clock.advance(MusicProgress::TickInterval);
    // One tick later, the target still holds on the paused track.
    QCOMPARE(progress->position(), target);
    card.platform.clock.advance(MusicProgress::HoldSeconds);
    // Once the hold runs out, the position falls back to the reported 50 and ticking stops.
    QCOMPARE(progress->position(), 50.0);
    QVERIFY(!progress->isTicking());

    // The keys step from what is shown, within the track; a report ends the hold at once.
    QVERIFY(progress->step(-1));
    QCOMPARE(sought.last().at(0).toDouble(), 45.0);
    QVERIFY(progress->step(1));
    QCOMPARE(sought.last().at(0).toDouble(), 50.0);
    // A new report of 198 ends the hold and shows at once. A step forward from there asks for 200,
    // not 203, because it stays within the track.
    offline.snapshot->elapsed = 198;
    card.show(offline);
    QCOMPARE(progress->position(), 198.0);
    QVERIFY(progress->step(1));
    QCOMPARE(sought.last().at(0).toDouble(), 200.0);
    // Dropping the hold returns the shown position to the last report.
    progress->dropHeldPosition(); // the player refused
    QCOMPARE(progress->position(), 198.0);

    // Without seeking, nothing is sought.
    offline.snapshot = track(false, 200, 50);
    card.show(offline);
    QVERIFY(!progress->step(1));
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() / 2));
    QCOMPARE(sought.size(), 4);
}

void MusicPageTest::chipPressPersistsTheStyleAndRedrawsTheVisual()
{
    MusicCard card;
    QList<CapsuleButton *> chips;
    // One chip is looked up per entry of MusicPage::Styles, using the style name as the accessible
    // name.
    for (const QString &style : MusicPage::Styles) {
        auto *chip = card.control<CapsuleButton>(style);
        QVERIFY2(chip, qPrintable(style));
        chips.append(chip);
    }
    // In the Part's order, left to right.
    for (int i = 1; i < chips.size(); ++i)
        QVERIFY(chips[i]->mapTo(card.page(), QPoint()).x() > chips[i - 1]->mapTo(card.page(), QPoint()).x());
    // The first style is selected before any press.
    QVERIFY(chips[0]->isSelected());

    QVERIFY(card.click(QStringLiteral("CD")));
    // One press updates the model, the preferences file and the visual's frame, and brings up a
    // matching artwork control.
    QCOMPARE(card.model->musicStyle(), QStringLiteral("CD"));
    QCOMPARE(storedPreferences(card.platform).value(QStringLiteral("musicStyle")).toString(), QStringLiteral("CD"));
    QCOMPARE(card.page()->visual()->frame().style, QStringLiteral("CD"));
    QVERIFY(card.control(QStringLiteral("CD player artwork")));
    // CD is the third entry of Styles, so its chip sits at index two; the selection moves there
    // from the first chip.
    QVERIFY(chips[2]->isSelected());
    QVERIFY(!chips[0]->isSelected());
}

void MusicPageTest::chipPressCrossFadesTheVisual()
{
    // Motion is not reduced here, so the chip's selection animates.
    MusicCard card(QString(), false);
    QVERIFY(card.click(QStringLiteral("Cassette")));
    // The old look fades over the new one, and the chip glides to its selected fill.
    auto *cassette = card.control<CapsuleButton>(QStringLiteral("Cassette"));
    // Right after the press, the selection fill is still short of full. The wait then allows up to
    // two seconds for it to reach 1.
    QVERIFY(cassette->selection() < 1);
    QTRY_COMPARE_WITH_TIMEOUT(cassette->selection(), 1.0, 2000);
    // The frame's style is checked after the wait, once the fade has ended.
    QCOMPARE(card.page()->visual()->frame().style, QStringLiteral("Cassette"));
}

void MusicPageTest::onlineArtworkToggleFlipsAndPersists()
{
    MusicCard card;
    QAction *toggle = card.page()->onlineArtworkAction();
    QCOMPARE(toggle->text(), QStringLiteral("Find missing covers online"));
    // Online artwork starts switched on, and the Artwork options control is there to open the
    // menu.
    QVERIFY(toggle->isChecked());
    QVERIFY(card.control(QStringLiteral("Artwork options")));
    // Each trigger flips the media setting and writes the new value to the preferences file.
    toggle->trigger();
    QVERIFY(!card.media()->onlineArtworkEnabled());
    QCOMPARE(storedPreferences(card.platform).value(QStringLiteral("onlineArtworkEnabled")), QJsonValue(false));
    toggle->trigger();
    QVERIFY(card.media()->onlineArtworkEnabled());
    QVERIFY(toggle->isChecked());
    QCOMPARE(storedPreferences(card.platform).value(QStringLiteral("onlineArtworkEnabled")), QJsonValue(true));

    QStringList entries;
    // Only visible actions are collected, so hidden entries in the menu do not shift the first
    // two.
    for (const QAction *action : card.page()->artworkMenu()->actions()) {
        if (action->isVisible())
            entries.append(action->text());
    }
    // The toggle comes first, followed by its descriptive line.
    QCOMPARE(entries.mid(0, 2),
             (QStringList{QStringLiteral("Find missing covers online"),
                          QStringLiteral("Searches MusicBrainz and Apple Music using artist and track title.")}));
}

void MusicPageTest::liveSpectrumSwitchFlipsAndPersists()
{
    MusicCard card;
    QAction *toggle = card.page()->liveSpectrumAction();
    QCOMPARE(toggle->text(), QStringLiteral("Live spectrum"));
    QVERIFY(toggle->isChecked());
    // The switch lives in the same menu as the artwork options.
    QVERIFY(card.page()->artworkMenu()->actions().contains(toggle));
    toggle->trigger();
    // Turning it off clears the model setting, disables the spectrum source and stores false.
    QVERIFY(!card.model->liveSpectrum());
    QVERIFY(!card.model->spectrum()->isEnabled());
    QCOMPARE(storedPreferences(card.platform).value(QStringLiteral("liveSpectrum")), QJsonValue(false));
    // Changed elsewhere (tavelinctl), the switch follows.
    card.model->setLiveSpectrum(true);
    QVERIFY(toggle->isChecked());
    QVERIFY(card.model->spectrum()->isEnabled());

    // The Live chip behaves like the other styles: it is stored as musicStyle and gets its own
    // artwork control.
    QVERIFY(card.click(QStringLiteral("Live")));
    QCOMPARE(storedPreferences(card.platform).value(QStringLiteral("musicStyle")).toString(), QStringLiteral("Live"));
    QVERIFY(card.control(QStringLiteral("Live player artwork")));
}

void MusicPageTest::artworkLine()
{
    MusicCard card;
    UniversalMedia::Preview preview;
    preview.snapshot = track(true);
    // While artwork is being looked up, the search line shows and the frame has no picture yet.
    preview.findingArtwork = true;
    card.show(preview);
    QVERIFY(card.label(QStringLiteral("Finding album artwork…")));
    QVERIFY(!card.control(QStringLiteral("View album")));
    QVERIFY(card.page()->visual()->frame().artwork.isNull());

    preview.findingArtwork = false;
    // Decodable bytes put a picture in the frame and clear the search line. With no album URL, no
    // View album link appears.
    preview.artworkData = pngBytes();
    card.show(preview);
    QVERIFY(!card.label(QStringLiteral("Finding album artwork…")));
    QVERIFY(!card.control(QStringLiteral("View album")));
    QVERIFY(!card.page()->visual()->frame().artwork.isNull());

    // Bytes that do not decode: the visual's own gradient, no picture.
    preview.artworkData = QByteArray("not an image");
    card.show(preview);
    QVERIFY(card.page()->visual()->frame().artwork.isNull());
}

void MusicPageTest::viewAlbumOpensItsUrl()
{
    MusicCard card;
    const QUrl album(QStringLiteral("https://musicbrainz.org/release/abc"));
    UniversalMedia::Preview preview;
    preview.snapshot = track(true);
    preview.artworkData = pngBytes();
    // An album URL together with artwork makes the View album link appear, and its tooltip names
    // the provider.
    preview.artworkAlbumURL = album;
    preview.artworkProvider = QStringLiteral("MusicBrainz");
    card.show(preview);
    auto *link = card.control<LinkButton>(QStringLiteral("View album"));
    QVERIFY(link);
    QCOMPARE(link->toolTip(), QStringLiteral("Artwork: MusicBrainz"));
    QVERIFY(card.click(QStringLiteral("View album")));
    QCOMPARE(card.platform.urlOpener.opened, QList<QUrl>{album});

    // The menu entry opens the same URL again, so the opener has seen it twice.
    QAction *open = card.page()->openAlbumAction();
    QVERIFY(open->isVisible());
    open->trigger();
    QCOMPARE(card.platform.urlOpener.opened, (QList<QUrl>{album, album}));

    // Without a provider the tooltip names none.
    preview.artworkProvider.reset();
    card.show(preview);
    QCOMPARE(link->toolTip(), QStringLiteral("Artwork: "));
}

void MusicPageTest::connectStartsTheServiceWhenTheAdapterIsMissing()
{
    // An empty temporary directory is given as the resource directory, so the media service starts
    // without an adapter and cannot connect.
    QTemporaryDir noAdapter;
    MusicCard card(noAdapter.path());
    QVERIFY(!card.media()->connected());
    QVERIFY(card.control(QStringLiteral("Connect system media")));
    // The missing-adapter message shows only after Connect is pressed, and the button remains for
    // another try.
    QVERIFY(!card.label(UniversalMedia::missingAdapterMessage()));
    QVERIFY(card.click(QStringLiteral("Connect system media")));
    // The service was started and says why it could not connect.
    QVERIFY(card.label(UniversalMedia::missingAdapterMessage()));
    QVERIFY(card.control(QStringLiteral("Connect system media")));
    // Stops the service that the click started before the test ends.
    card.media()->stop();
}

void MusicPageTest::errorTextInOrange()
{
    MusicCard card;
    UniversalMedia::Preview preview;
    // While connected, the Connect button is hidden even with an error shown.
    preview.connected = true;
    preview.error = UniversalMedia::commandRefusedMessage();
    card.show(preview);
    QVERIFY(!card.control(QStringLiteral("Connect system media")));
    TextLabel *error = card.label(UniversalMedia::commandRefusedMessage());
    QVERIFY(error);
    // The error label uses the warning tone and wraps to at most two lines. Clearing the error
    // removes it.
    QCOMPARE(error->tone(), Tone::Warning);
    QCOMPARE(error->maxLines(), 2);
    preview.error.reset();
    card.show(preview);
    QVERIFY(!card.label(UniversalMedia::commandRefusedMessage()));
}

void MusicPageTest::everyLineFitsThePage()
{
    // The fullest page there is: a long title, the artwork search, the progress, the
    // reconnect button and a two-line error, all inside the page area.
    MusicCard card;
    UniversalMedia::Preview preview;
    preview.snapshot = track(true, 300, 20);
    preview.snapshot->title = QStringLiteral("A title long enough to need the second of its two lines here");
    preview.findingArtwork = true;
    preview.connected = false;
    // The sentence is repeated three times, so the error needs more than its two lines.
    preview.error = QStringLiteral("System media connection stopped. Reconnect to try again. ").repeated(3);
    card.show(preview);
    MusicPage *page = card.page();
    const QRect area = page->rect();
    const QList<QWidget *> widgets = page->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // Top-level windows among the children are skipped, since they are not placed inside the
        // page.
        if (!widget->isVisible() || widget->isWindow())
            continue;
        const QRect box(widget->mapTo(page, QPoint()), widget->size());
        // The failure message names the widget by accessible name and class.
        QVERIFY2(area.contains(box), qPrintable(CardFixture::accessibleName(widget) + QLatin1String(widget->metaObject()->className())));
    }
    // No text is squeezed below the lines it draws.
    const QList<TextLabel *> labels = page->findChildren<TextLabel *>();
    for (TextLabel *label : labels) {
        if (!label->isVisible())
            continue;
        // Labels that wrap report their height for the current width; others report their size
        // hint.
        const int needed = label->hasHeightForWidth() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        QVERIFY2(label->height() >= needed, qPrintable(label->text()));
    }
    // While disconnected, the Connect button is among the widgets that must fit.
    QVERIFY(card.control(QStringLiteral("Connect system media")));
}

void MusicPageTest::badInputKeepsTheLayout()
{
    MusicCard card;
    card.show(track(true, 200, 10));
    MusicPage *page = card.page();
    // The visual's geometry and the Vinyl chip's position are taken with a normal track, as the
    // baseline for after the bad one.
    const QRect visual = page->visual()->geometry();
    const QPoint chips = card.control(QStringLiteral("Vinyl"))->mapTo(page, QPoint());

    UniversalMedia::Preview preview;
    // Bad input on every field: a NaN duration with a huge elapsed time and rate, a
    // 10000-character title, a 500-character player id, and artwork bytes that must leave no
    // picture.
    MediaSnapshot bad = track(true, NaN, 1e12);
    bad.title = QString(10000, QLatin1Char('x'));
    bad.rate = 1e6;
    bad.bundle = QString(500, QLatin1Char('y'));
    preview.snapshot = bad;
    preview.artworkData = QByteArray(5000, '\x7f');
    card.show(preview);
    // Three seconds on the clock let any ticking run with these values before the layout is
    // checked.
    card.platform.clock.advance(3);

    QCOMPARE(page->visual()->geometry(), visual);
    QCOMPARE(card.control(QStringLiteral("Vinyl"))->mapTo(page, QPoint()), chips);
    TextLabel *title = card.label(bad.title);
    QVERIFY(title);
    const QStringList lines = title->visibleLines(title->width());
    // The long title draws as two lines with an ellipsis ending the second. Its height stays
    // within two line spacings plus two pixels.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.last().endsWith(QStringLiteral("…")));
    QVERIFY(title->height() <= 2 * title->fontMetrics().lineSpacing() + 2);
    TextLabel *source = card.label(*bad.bundle);
    QVERIFY(source);
    QCOMPARE(source->visibleLines(source->width()).size(), 1);
    // The long player id stays on one line, and its right edge does not pass the page.
    QVERIFY(source->mapTo(page, QPoint(source->width(), 0)).x() <= page->width());
    // The NaN duration hides the progress, and the artwork bytes leave the frame without a
    // picture.
    QVERIFY(!page->progress()->isVisible());
    QVERIFY(page->visual()->frame().artwork.isNull());

    // With a duration, the huge elapsed time and rate stop at its end.
    bad.duration = 200;
    card.show(bad);
    card.platform.clock.advance(2);
    QCOMPARE(page->progress()->position(), 200.0);
    QCOMPARE(page->progress()->elapsedText(), QStringLiteral("3:20"));
    QCOMPARE(page->visual()->geometry(), visual);
}

TAVELIN_TEST_MAIN(MusicPageTest)
#include "tst_musicpage.moc"
