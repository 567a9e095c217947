#include "FakePlatform.h"
#include "TestMain.h"
#include "core/Model.h"
#include "core/PreferenceCatalog.h"
#include "notch/NotchPlacement.h"
#include "notch/NotchVisibility.h"
#include "notch/PointerScreenFollower.h"
#include "platform/FullScreenWatch.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Tavelin;
using namespace Tavelin::Testing;
using namespace Qt::StringLiterals;

namespace {

class FakeFullScreenWatch final : public FullScreenWatch
{
public:
    QString fullScreenScreen() const override { return screen; }
    void set(const QString &name)
    {
        screen = name;
        Q_EMIT changed();
    }
    QString screen;
};

ScreenDescription named(QRectF frame, const QString &name)
{
    ScreenDescription screen{frame, 0, std::nullopt, std::nullopt};
    screen.name = name;
    return screen;
}

// Two screens side by side, the bar on the primary "eDP-1".
struct Rig
{
    Rig()
    {
        screens.list = {named(QRectF(0, 0, 1440, 900), u"eDP-1"_s), named(QRectF(1440, 0, 1920, 1080), u"HDMI-1"_s)};
        Q_EMIT screens.screensChanged();
    }

    FakePlatform platform;
    FakeScreens screens;
    FakeFullScreenWatch fullScreen;
    Model model{platform.context()};
    NotchPlacement placement{&model, &screens, platform.preferences.get()};
    NotchVisibility visibility{&model, platform.preferences.get(), &placement, &fullScreen};
};

} // namespace

class NotchVisibilityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void givesWayToAFullScreenWindowOnItsScreen()
    {
        Rig rig;
        QSignalSpy shown(&rig.visibility, &NotchVisibility::barShownChanged);
        rig.fullScreen.set(u"HDMI-1"_s); // another screen
        QCOMPARE(rig.visibility.barShown(), true);
        rig.fullScreen.set(u"eDP-1"_s);
        QCOMPARE(rig.visibility.barShown(), false);
        rig.fullScreen.set({});
        QCOMPARE(rig.visibility.barShown(), true);
        QCOMPARE(shown.size(), 2);

        // The preference turns the rule off, live.
        rig.platform.preferences->setBoolean(PreferenceKeys::HideInFullScreen, false);
        rig.fullScreen.set(u"eDP-1"_s);
        QCOMPARE(rig.visibility.barShown(), true);
        rig.platform.preferences->setBoolean(PreferenceKeys::HideInFullScreen, true);
        QCOMPARE(rig.visibility.barShown(), false);

        // The bar moved to the other screen: the full-screen window no longer covers it.
        rig.platform.preferences->setString(PreferenceKeys::Screen, u"HDMI-1"_s);
        QCOMPARE(rig.visibility.barShown(), true);
    }

    // Opened on request over a full-screen window or while hidden, the card shows until it has
    // shrunk again after closing.
    void aCardOpenedOnRequestStillShows_data()
    {
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("full screen") << true;
        QTest::newRow("hidden") << false;
    }

    void aCardOpenedOnRequestStillShows()
    {
        QFETCH(bool, fullScreen);
        Rig rig;
        if (fullScreen)
            rig.fullScreen.set(u"eDP-1"_s);
        else
            rig.platform.preferences->setBoolean(PreferenceKeys::Hidden, true);
        QCOMPARE(rig.visibility.barShown(), false);

        rig.model.setExpanded(true);
        QCOMPARE(rig.visibility.barShown(), true);
        rig.model.setExpanded(false);
        rig.platform.clock.advance(0.5);
        QCOMPARE(rig.visibility.barShown(), true); // still shrinking
        rig.platform.clock.advance(0.2);
        QCOMPARE(rig.visibility.barShown(), false);
    }

    // Above a full-screen window while the user keeps the bar there, or while a card opened on
    // request shows; a card the pointer opened stays where the bar is.
    void staysAboveFullScreenOnlyWhileAskedFor()
    {
        Rig rig;
        QCOMPARE(rig.visibility.aboveFullScreen(), false);
        rig.model.setExpanded(true); // by the pointer
        QCOMPARE(rig.visibility.aboveFullScreen(), false);
        rig.model.setExpanded(false);
        rig.platform.clock.advance(1);

        // On request, over a full-screen window: told before the panel is shown, kept while the
        // card shrinks, and given up once it has.
        rig.fullScreen.set(u"eDP-1"_s);
        QStringList told;
        connect(&rig.visibility, &NotchVisibility::aboveFullScreenChanged, this,
                [&](bool above) { told << (above ? u"above"_s : u"not above"_s); });
        connect(&rig.visibility, &NotchVisibility::barShownChanged, this,
                [&](bool shown) { told << (shown ? u"shown"_s : u"not shown"_s); });
        rig.visibility.noteOpenedOnRequest();
        rig.model.setExpanded(true);
        QCOMPARE(told, QStringList({u"above"_s, u"shown"_s}));
        rig.model.setExpanded(false);
        rig.platform.clock.advance(0.5);
        QCOMPARE(rig.visibility.aboveFullScreen(), true);
        rig.platform.clock.advance(0.2);
        QCOMPARE(told, QStringList({u"above"_s, u"shown"_s, u"not above"_s, u"not shown"_s}));

        // Kept over full screen by choice, live.
        rig.platform.preferences->setBoolean(PreferenceKeys::HideInFullScreen, false);
        QCOMPARE(rig.visibility.aboveFullScreen(), true);
        QCOMPARE(rig.visibility.barShown(), true);
        rig.platform.preferences->setBoolean(PreferenceKeys::HideInFullScreen, true);
        QCOMPARE(rig.visibility.aboveFullScreen(), false);
    }

    void hiddenIsKeptAndBadValuesAreLeftAlone()
    {
        Rig rig;
        rig.platform.preferences->setBoolean(PreferenceKeys::Hidden, true);
        QCOMPARE(rig.visibility.hidden(), true);

        // As at the next start: the stored value holds.
        rig.platform.reloadPreferences();
        {
            Model model(rig.platform.context());
            NotchPlacement placement(&model, &rig.screens, rig.platform.preferences.get());
            NotchVisibility visibility(&model, rig.platform.preferences.get(), &placement, nullptr);
            QCOMPARE(visibility.hidden(), true);
            QCOMPARE(visibility.barShown(), false);
        }

        // A value of the wrong type reads as shown and stays in the file as it was.
        QFile file(rig.platform.preferencesPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(R"({"hidden": "yes", "hideInFullScreen": 0})");
        file.close();
        rig.platform.reloadPreferences();
        Model model(rig.platform.context());
        NotchPlacement placement(&model, &rig.screens, rig.platform.preferences.get());
        NotchVisibility visibility(&model, rig.platform.preferences.get(), &placement, &rig.fullScreen);
        QCOMPARE(visibility.hidden(), false);
        rig.fullScreen.set(u"eDP-1"_s);
        QCOMPARE(visibility.barShown(), false); // hideInFullScreen of the wrong type: the default, on
        rig.platform.preferences->setString(PreferenceKeys::Theme, u"Dark"_s);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains(R"("hidden": "yes")"));
    }

    void followsThePointerOnceItRests()
    {
        Rig rig;
        QString pointer = u"eDP-1"_s;
        PointerScreenFollower follower(&rig.placement, &rig.platform.clock, [&] { return pointer; });
        follower.noticeActivity();
        QVERIFY(!follower.waiting()); // the bar does not follow the pointer: nothing runs

        rig.platform.preferences->setString(PreferenceKeys::Screen, u"pointer"_s);
        QCOMPARE(rig.placement.screen()->name, u"eDP-1"_s);
        QVERIFY(!follower.waiting());

        // Activity on the other screen, and the pointer stays there a second.
        pointer = u"HDMI-1"_s;
        follower.noticeActivity();
        QVERIFY(follower.waiting());
        rig.platform.clock.advance(0.99);
        QCOMPARE(rig.placement.screen()->name, u"eDP-1"_s);
        rig.platform.clock.advance(0.02);
        QCOMPARE(rig.placement.screen()->name, u"HDMI-1"_s);
        QVERIFY(!follower.waiting());

        // Passing through: back on the bar's screen before the second is over.
        pointer = u"eDP-1"_s;
        follower.noticeActivity();
        pointer = u"HDMI-1"_s;
        rig.platform.clock.advance(1.1);
        QCOMPARE(rig.placement.screen()->name, u"HDMI-1"_s);
    }
};

TAVELIN_TEST_GUILESS_MAIN(NotchVisibilityTest)
#include "tst_notchvisibility.moc"
