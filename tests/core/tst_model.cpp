/*
 * Exercises Model against a FakePlatform whose preferences file, clock and appearance each test
 * controls. Most slots build a fresh platform and model, some after seeding the enabled-module
 * list. They then check the selected page, panel expansion and its transitions, the media snapshot
 * signals, the file shelf, and how preferences are read, written back and followed when another
 * Preferences object writes the same file. Time-dependent behaviour, such as the focus countdown
 * and the delayed shrink of the panel, is driven by advancing the fake clock rather than by
 * waiting.
 */
#include "FakePlatform.h"
#include "TestMain.h"
#include "codex/CodexProjects.h"
#include "core/Model.h"
#include "media/UniversalMedia.h"
#include "overflow/MenuOverflow.h"
#include "platform/Preferences.h"

#include <QSignalSpy>
#include <QTest>

using namespace Tavelin;
using namespace Tavelin::Testing;

class ModelTest : public QObject
{
    Q_OBJECT

private:
    // Sets only title and playing and leaves every other field at its default, so two calls with
    // the same flag give equal snapshots; the repeat row of snapshotNewsIsAnnouncedByKind relies
    // on that.
    static MediaSnapshot track(bool playing)
    {
        MediaSnapshot snapshot;
        snapshot.title = QStringLiteral("Song");
        snapshot.playing = playing;
        return snapshot;
    }

    // Stores the list and reloads the fake platform's preferences, so a Model built afterwards
    // starts from it.
    void setModules(FakePlatform &platform, const QStringList &modules)
    {
        platform.preferences->setStringList(QStringLiteral("enabledModules"), modules);
        platform.reloadPreferences();
    }

private Q_SLOTS:
    void startsFromDefaults()
    {
        FakePlatform platform;
        Model model(platform.context());
        QCOMPARE(model.expanded(), false);
        QCOMPARE(model.selected(), QStringLiteral("Music"));
        QCOMPARE(model.theme(), QStringLiteral("System"));
        QCOMPARE(model.themeID(), QStringLiteral("aurora"));
        QCOMPARE(model.palette().id, QStringLiteral("aurora"));
        QCOMPARE(model.glassTint(), 0.3);
        // With no stored list, every module from ModuleDefinition::allIds is enabled, in that
        // order.
        QCOMPARE(model.enabledModules(), ModuleDefinition::allIds());
        QCOMPARE(model.compactWidth(), 152.0);
        // Reading the preferences does not write them.
        QVERIFY(!QFile::exists(platform.preferencesPath()));
    }

    void enablingAnEnabledModuleDoesNothing()
    {
        FakePlatform platform;
        Model model(platform.context());
        QSignalSpy modules(&model, &Model::enabledModulesChanged);
        // Music is already on by default, so no signal is expected and the file must stay
        // unwritten.
        model.setModule(QStringLiteral("Music"), true);
        QCOMPARE(modules.count(), 0);
        QVERIFY(!QFile::exists(platform.preferencesPath()));
    }

    void disablingTheSelectedModuleSelectsTheFirstRemaining()
    {
        FakePlatform platform;
        setModules(platform, {QStringLiteral("Shelf"), QStringLiteral("Music")});
        Model model(platform.context());
        // Activity following is off, so the page chosen after disabling comes from the
        // remaining-module rule alone.
        model.setFollowActivity(false);
        model.setSelected(QStringLiteral("Music"));
        model.setManualSelection(true);
        model.setModule(QStringLiteral("Music"), false);
        // Shelf is first in the stored list, so it takes over, and the hand-picked flag is cleared
        // with it.
        QCOMPARE(model.selected(), QStringLiteral("Shelf"));
        QCOMPARE(model.manualSelection(), false);
        model.setModule(QStringLiteral("Shelf"), false);
        // With no module left, the selection falls back to Home, and the empty list is written to
        // the file rather than the key being dropped.
        QCOMPARE(model.selected(), QStringLiteral("Home"));
        platform.reloadPreferences();
        QCOMPARE(platform.preferences->stringList(QStringLiteral("enabledModules")), QStringList());
    }

    void enablingAppendsInOrder()
    {
        FakePlatform platform;
        setModules(platform, {QStringLiteral("Shelf")});
        Model model(platform.context());
        model.setModule(QStringLiteral("Bar"), true);
        model.setModule(QStringLiteral("Focus"), true);
        // Newly enabled modules go to the end, in the order they were switched on.
        QCOMPARE(model.enabledModules(), (QStringList{QStringLiteral("Shelf"), QStringLiteral("Bar"), QStringLiteral("Focus")}));
    }

    void disablingFocusPausesTheCountdown()
    {
        FakePlatform platform;
        Model model(platform.context());
        model.toggleTimer();
        platform.clock.advance(100.2);
        // Disabling Focus stops the countdown where it stands. Turning Focus back on must neither
        // resume it nor reset the remaining 1400.
        model.setModule(QStringLiteral("Focus"), false);
        QCOMPARE(model.running(), false);
        QCOMPARE(model.remaining(), 1400);
        model.setModule(QStringLiteral("Focus"), true);
        QCOMPARE(model.running(), false);
        QCOMPARE(model.remaining(), 1400);
    }

    void barModuleSwitchesTheOverflowOffOnly()
    {
        FakePlatform platform;
        Model model(platform.context());
        // Turning Bar off forces the overflow off. Turning Bar on again leaves it off, so the
        // module switch only disables it.
        model.overflow()->setEnabled(true);
        model.setModule(QStringLiteral("Bar"), false);
        QCOMPARE(model.overflow()->enabled(), false);
        model.setModule(QStringLiteral("Bar"), true);
        QCOMPARE(model.overflow()->enabled(), false);
    }

    void disablingMusicClearsTheSnapshot()
    {
        FakePlatform platform;
        Model model(platform.context());
        model.media()->setSnapshot(track(true));
        // The snapshot must become empty, not merely paused.
        model.setModule(QStringLiteral("Music"), false);
        QVERIFY(!model.media()->snapshot());
    }

    void automaticPageSelection_data()
    {
        // Columns: the stored module list, whether music plays, whether the countdown runs, and
        // the page expected after updateContext.
        QTest::addColumn<QStringList>("modules");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("timerRunning");
        QTest::addColumn<QString>("page");

        const QStringList all = ModuleDefinition::allIds();
        // The rows fix a ranking: music that plays, then a running countdown, then an order in
        // which Projects beats Shelf and Focus beats Bar whatever the stored order. Activity from
        // a disabled module is ignored.
        QTest::newRow("music playing beats a running timer") << all << true << true << "Music";
        QTest::newRow("running timer beats idle music") << all << false << true << "Focus";
        QTest::newRow("idle music") << all << false << false << "Music";
        QTest::newRow("projects before shelf")
            << QStringList{QStringLiteral("Shelf"), QStringLiteral("Projects")} << false << false << "Projects";
        QTest::newRow("focus first of the rest")
            << QStringList{QStringLiteral("Bar"), QStringLiteral("Focus")} << false << false << "Focus";
        QTest::newRow("playing music when disabled")
            << QStringList{QStringLiteral("Bar")} << true << false << "Bar";
        QTest::newRow("timer running when focus disabled")
            << QStringList{QStringLiteral("Shelf")} << false << true << "Shelf";
        QTest::newRow("no modules") << QStringList{} << false << false << "Home";
    }

    void automaticPageSelection()
    {
        QFETCH(QStringList, modules);
        QFETCH(bool, playing);
        QFETCH(bool, timerRunning);
        QFETCH(QString, page);

        FakePlatform platform;
        setModules(platform, modules);
        Model model(platform.context());
        // toggleTimer starts the countdown from idle. The snapshot is set before updateContext, so
        // both conditions are present when the page is chosen.
        if (timerRunning)
            model.toggleTimer();
        model.media()->setSnapshot(track(playing));
        model.updateContext();
        QCOMPARE(model.selected(), page);
    }

    void musicStartingTurnsToTheMusicPage()
    {
        FakePlatform platform;
        Model model(platform.context());
        model.toggleTimer();
        model.updateContext();
        QCOMPARE(model.selected(), QStringLiteral("Focus"));
        // The automatic turn uses an ease-in-out transition, not the spring used for expanding.
        QCOMPARE(model.lastTransition(), Transition::easeInOut(0.24));
        // The player's news alone turns the page, as it does in the running app.
        model.media()->setSnapshot(track(true));
        QCOMPARE(model.selected(), QStringLiteral("Music"));

        // Looked at by hand, the page stays; a paused song gives way to the countdown again.
        model.setSelected(QStringLiteral("Shelf"));
        model.setManualSelection(true);
        // A paused snapshot arriving while the page was picked by hand leaves Shelf in place.
        model.media()->setSnapshot(track(false));
        QCOMPARE(model.selected(), QStringLiteral("Shelf"));
        // Switching activity following off and on again makes the page be chosen afresh despite
        // the earlier hand pick. The paused song no longer outranks the running countdown, so
        // Focus returns.
        model.setFollowActivity(false);
        model.setFollowActivity(true);
        QCOMPARE(model.selected(), QStringLiteral("Focus"));
    }

    void snapshotNewsIsAnnouncedByKind_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("snapshotChanges");
        QTest::addColumn<int>("trackChanges");
        QTest::addColumn<int>("playingChanges");
        // Any difference emits snapshotChanged. A new title or player counts as a new track. A
        // change of playing state emits playingChanged. Losing the snapshot emits all three. An
        // identical snapshot emits nothing.
        QTest::newRow("the same line again") << "repeat" << 0 << 0 << 0;
        QTest::newRow("the position moved") << "position" << 1 << 0 << 0;
        QTest::newRow("paused") << "pause" << 1 << 0 << 1;
        QTest::newRow("another song") << "title" << 1 << 1 << 0;
        QTest::newRow("another player") << "player" << 1 << 1 << 0;
        QTest::newRow("nothing plays") << "gone" << 1 << 1 << 1;
    }

    void snapshotNewsIsAnnouncedByKind()
    {
        QFETCH(QString, change);
        FakePlatform platform;
        Model model(platform.context());
        UniversalMedia *media = model.media();
        media->setSnapshot(track(true));
        QSignalSpy snapshotChanges(media, &UniversalMedia::snapshotChanged);
        QSignalSpy trackChanges(media, &UniversalMedia::trackChanged);
        QSignalSpy playingChanges(media, &UniversalMedia::playingChanged);

        // Starts from a copy equal to the current snapshot and changes one field, or drops the
        // snapshot for the gone row.
        std::optional<MediaSnapshot> next = track(true);
        if (change == QLatin1String("position"))
            next->elapsed = 12;
        else if (change == QLatin1String("pause"))
            next->playing = false;
        else if (change == QLatin1String("title"))
            next->title = QStringLiteral("Another Song");
        else if (change == QLatin1String("player"))
            next->playerId = QStringLiteral("org.mpris.MediaPlayer2.other");
        else if (change == QLatin1String("gone"))
            next.reset();
        media->setSnapshot(next);
        // QTEST compares against the current row's column of that name, so the expected counts
        // need no QFETCH.
        QTEST(int(snapshotChanges.size()), "snapshotChanges");
        QTEST(int(trackChanges.size()), "trackChanges");
        QTEST(int(playingChanges.size()), "playingChanges");
    }

    void manualSelectionAndFollowActivitySuppressTheAutomaticPage()
    {
        FakePlatform platform;
        Model model(platform.context());
        // A hand-picked page survives updateContext. With activity following off, any page
        // survives, even once the manual flag is cleared.
        model.setSelected(QStringLiteral("Shelf"));
        model.setManualSelection(true);
        model.updateContext();
        QCOMPARE(model.selected(), QStringLiteral("Shelf"));

        model.setManualSelection(false);
        model.setFollowActivity(false);
        model.updateContext();
        QCOMPARE(model.selected(), QStringLiteral("Shelf"));
    }

    void expandAsksForTheLargeFrameFirst()
    {
        FakePlatform platform;
        Model model(platform.context());
        QList<std::pair<bool, bool>> calls; // (requested size, expanded at the time)
        connect(&model, &Model::panelExpandedChanged, this,
                [&](bool large) { calls.append({large, model.expanded()}); });

        // The large size is requested while expanded still reads false, so the recorded pair is
        // (true, false).
        model.setExpanded(true);
        QCOMPARE(calls, (QList<std::pair<bool, bool>>{{true, false}}));
        QCOMPARE(model.lastTransition(), Transition::spring(0.55, 0.84));

        model.setExpanded(true); // no change, no call
        QCOMPARE(calls.size(), 1);

        // Collapsing does not request the small size at once. After 0.59 seconds nothing has
        // happened, and a further 0.02 crosses the delay, so the shrink fires between 0.59 and
        // 0.61 seconds, by which time expanded already reads false.
        model.setExpanded(false);
        QCOMPARE(calls.size(), 1);
        platform.clock.advance(0.59);
        QCOMPARE(calls.size(), 1);
        platform.clock.advance(0.02);
        QCOMPARE(calls.last(), std::make_pair(false, false));
    }

    void reopeningWithinTheShrinkDelayCancelsTheShrink()
    {
        FakePlatform platform;
        Model model(platform.context());
        QList<bool> calls;
        connect(&model, &Model::panelExpandedChanged, this, [&](bool large) { calls.append(large); });
        model.setExpanded(true);
        model.setExpanded(false);
        // 0.3 seconds is within the shrink delay, so expanding again cancels the pending shrink.
        // Even 2 seconds later no small-size request has been made.
        platform.clock.advance(0.3);
        model.setExpanded(true); // the window is still large
        platform.clock.advance(2);
        QCOMPARE(calls, (QList<bool>{true}));
        QCOMPARE(model.panelExpanded(), true);
    }

    void collapsingClearsTheManualSelection()
    {
        FakePlatform platform;
        Model model(platform.context());
        model.setExpanded(true);
        model.setSelected(QStringLiteral("Shelf"));
        model.setManualSelection(true);
        // Collapsing clears the hand pick, and the automatic choice, Music with nothing playing,
        // takes over.
        model.setExpanded(false);
        QCOMPARE(model.manualSelection(), false);
        QCOMPARE(model.selected(), QStringLiteral("Music"));
    }

    void reduceMotionSkipsAnimations()
    {
        FakePlatform platform;
        // With reduced motion, expanding reports Transition::none instead of the spring.
        platform.appearance.motionReduced = true;
        Model model(platform.context());
        model.setExpanded(true);
        QCOMPARE(model.lastTransition(), Transition::none());
    }

    void paletteFollowsTheThemeId()
    {
        FakePlatform platform;
        Model model(platform.context());
        model.setThemeID(QStringLiteral("ocean"));
        QCOMPARE(model.palette().name, QStringLiteral("Ocean"));
        // The id must match exactly: another case, a leading blank or an empty id all fall back to
        // graphite.
        for (const char *unknown : {"Ocean", " ocean", ""}) {
            model.setThemeID(QString::fromLatin1(unknown));
            QCOMPARE(model.palette().id, QStringLiteral("graphite"));
        }
    }

    void preferencesAreWrittenThroughOnEveryAssignment()
    {
        FakePlatform platform;
        {
            Model model(platform.context());
            QSignalSpy changes(&model, &Model::themeChanged);
            // Assigning the current value still writes it but emits no change signal; the file
            // check after reload shows the write happened.
            model.setTheme(QStringLiteral("System")); // unchanged, still written
            QCOMPARE(changes.count(), 0);
            model.setThemeID(QStringLiteral("ember"));
            model.setGlassTint(0.55);
            model.setAmbientMotion(false);
            model.setMusicStyle(QStringLiteral("CD"));
            model.setFollowActivity(false);
        }
        // The first model is gone by now, so everything checked below comes from the file alone.
        platform.reloadPreferences();
        QCOMPARE(platform.preferences->string(QStringLiteral("theme")), QStringLiteral("System"));
        Model reloaded(platform.context());
        QCOMPARE(reloaded.themeID(), QStringLiteral("ember"));
        QCOMPARE(reloaded.glassTint(), 0.55);
        QCOMPARE(reloaded.ambientMotion(), false);
        QCOMPARE(reloaded.musicStyle(), QStringLiteral("CD"));
        QCOMPARE(reloaded.followActivity(), false);
    }

    void valuesAnotherProgramStoresAreFollowed()
    {
        FakePlatform platform;
        Model model(platform.context());
        QSignalSpy themes(&model, &Model::themeChanged);
        QSignalSpy styles(&model, &Model::musicStyleChanged);
        QSignalSpy modules(&model, &Model::enabledModulesChanged);
        {
            // A second Preferences on the same path stands in for another program. The model
            // learns of its writes only through the reload below.
            Preferences elsewhere(platform.preferencesPath());
            elsewhere.setString(QStringLiteral("theme"), QStringLiteral("Dark"));
            elsewhere.setNumber(QStringLiteral("glassTint"), 0.7);
            elsewhere.setString(QStringLiteral("musicStyle"), QStringLiteral("Vinyl")); // as shown
            elsewhere.setStringList(QStringLiteral("enabledModules"), {QStringLiteral("Focus")});
        }
        platform.preferences->reload();
        QCOMPARE(model.theme(), QStringLiteral("Dark"));
        QCOMPARE(themes.count(), 1);
        QCOMPARE(model.glassTint(), 0.7);
        // The stored musicStyle equals what the model already shows, so musicStyleChanged must not
        // fire.
        QCOMPARE(styles.count(), 0);
        // Modules too, with what switching them does: the music page gave way to Focus.
        QCOMPARE(model.enabledModules(), QStringList{QStringLiteral("Focus")});
        QCOMPARE(modules.count(), 1);
        QCOMPARE(model.selected(), QStringLiteral("Focus"));
    }

    void theModuleSwitchKeepsAnotherProgramsModules()
    {
        FakePlatform platform;
        Model model(platform.context());
        // Reads the file afresh each call. (none) marks a missing key, so it cannot pass for an
        // empty list.
        const auto stored = [&] {
            Preferences file(platform.preferencesPath());
            return file.stringList(QStringLiteral("enabledModules")).value_or(QStringList{QStringLiteral("(none)")});
        };
        // Another program stores its list; the card's switch is used before the file watcher
        // has told the model.
        Preferences elsewhere(platform.preferencesPath());
        elsewhere.setStringList(QStringLiteral("enabledModules"), {QStringLiteral("Music"), QStringLiteral("Focus")});
        model.setModule(QStringLiteral("Shelf"), false); // already off in the file: nothing to write
        QCOMPARE(stored(), (QStringList{QStringLiteral("Music"), QStringLiteral("Focus")}));
        QCOMPARE(model.enabledModules(), (QStringList{QStringLiteral("Music"), QStringLiteral("Focus")}));

        elsewhere.setStringList(QStringLiteral("enabledModules"), {QStringLiteral("Focus")});
        // Enabling appends to the list the file holds now, not to the model's stale copy, and the
        // model adopts the result.
        model.setModule(QStringLiteral("Bar"), true);
        QCOMPARE(stored(), (QStringList{QStringLiteral("Focus"), QStringLiteral("Bar")}));
        QCOMPARE(model.enabledModules(), (QStringList{QStringLiteral("Focus"), QStringLiteral("Bar")}));

        // Storing any other preference also brings the model up to date with the file.
        elsewhere.setStringList(QStringLiteral("enabledModules"), {QStringLiteral("Shelf")});
        model.setThemeID(QStringLiteral("rose"));
        QCOMPARE(model.enabledModules(), QStringList{QStringLiteral("Shelf")});
        QCOMPARE(stored(), QStringList{QStringLiteral("Shelf")});
    }

    void storedValuesOfTheWrongTypeFallBack()
    {
        FakePlatform platform;
        QFile file(platform.preferencesPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The integer 1 counts as a number and is kept as 1.0, and the empty list is a valid
        // value. The string for ambientMotion and the number for themeID have the wrong type and
        // fall back to the defaults true and aurora.
        file.write(R"({"glassTint": 1, "ambientMotion": "yes", "enabledModules": [], "themeID": 7})");
        file.close();
        platform.reloadPreferences();
        Model model(platform.context());
        QCOMPARE(model.glassTint(), 1.0);
        QCOMPARE(model.ambientMotion(), true);
        QCOMPARE(model.enabledModules(), QStringList());
        QCOMPARE(model.themeID(), QStringLiteral("aurora"));
        // With no module enabled, the automatic page is Home.
        model.updateContext();
        QCOMPARE(model.selected(), QStringLiteral("Home"));

        QFile text(platform.preferencesPath());
        QVERIFY(text.open(QIODevice::WriteOnly));
        // A number written as text is a string, so glassTint falls back to its default 0.3.
        text.write(R"({"glassTint": "0.9"})");
        text.close();
        platform.reloadPreferences();
        QCOMPARE(Model(platform.context()).glassTint(), 0.3);
    }

    void shelfKeepsInsertionOrderWithoutDuplicates()
    {
        FakePlatform platform;
        Model model(platform.context());
        const QUrl a = QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"));
        const QUrl b = QUrl::fromLocalFile(QStringLiteral("/tmp/b"));
        const QUrl c = QUrl::fromLocalFile(QStringLiteral("/tmp/c.png"));
        // Each URL keeps the place of its first addition, and repeats within one call or across
        // calls are dropped. Adding nothing, or only known URLs, emits nothing. A removed URL
        // added again goes to the end.
        model.add({a});
        model.add({b, a, c, b});
        QCOMPARE(model.files(), (QList<QUrl>{a, b, c}));
        QSignalSpy changes(&model, &Model::filesChanged);
        model.add({});
        model.add({a});
        QCOMPARE(changes.count(), 0);
        model.remove(a);
        model.add({a});
        QCOMPARE(model.files(), (QList<QUrl>{b, c, a}));
    }

    void droppingFilesOpensTheShelfPage()
    {
        FakePlatform platform;
        setModules(platform, {QStringLiteral("Music")}); // works without the Shelf module
        Model model(platform.context());
        const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/report.pdf"));
        // A drag entering expands the panel and opens Shelf as a hand-picked page.
        model.fileDragEntered();
        QCOMPARE(model.expanded(), true);
        QCOMPARE(model.selected(), QStringLiteral("Shelf"));
        QCOMPARE(model.manualSelection(), true);
        model.setExpanded(false);
        // Dropping while collapsed expands the panel again, and the same file dropped twice is
        // stored once.
        model.dropFiles({file});
        model.dropFiles({file});
        QCOMPARE(model.files(), QList<QUrl>{file});
        QCOMPARE(model.expanded(), true);
        QCOMPARE(model.selected(), QStringLiteral("Shelf"));
    }

    void pageNamesMatchWithoutRegardToCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("page"); // empty: no page has that name
        // Every page name matches itself exactly.
        for (const QString &page : Pages::all())
            QTest::newRow(qPrintable(page)) << page << page;
        QTest::newRow("lower case") << QStringLiteral("music") << QStringLiteral("Music");
        QTest::newRow("upper case") << QStringLiteral("SHELF") << QStringLiteral("Shelf");
        QTest::newRow("mixed case") << QStringLiteral("sEtTiNgS") << QStringLiteral("Settings");
        QTest::newRow("unknown") << QStringLiteral("Nonsense") << QString();
        // Only case is ignored: blanks, a longer word starting with a page name, overlong text and
        // replacement characters match nothing.
        QTest::newRow("padded") << QStringLiteral(" Music") << QString();
        QTest::newRow("a page name within") << QStringLiteral("Musical") << QString();
        QTest::newRow("10,000 characters") << QString(10000, u'm') << QString();
        QTest::newRow("replacement characters") << QString(3, QChar::ReplacementCharacter) << QString();
    }

    void pageNamesMatchWithoutRegardToCase()
    {
        QFETCH(QString, name);
        QFETCH(QString, page);
        // A failed match becomes an empty string, so it compares with the empty page column.
        QCOMPARE(Pages::match(name).value_or(QString()), page);
    }
};

TAVELIN_TEST_GUILESS_MAIN(ModelTest)
#include "tst_model.moc"
