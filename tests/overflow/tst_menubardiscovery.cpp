/*
 * Checks MenuOverflow::discover against trees of FakeElement, covering which controls are listed
 * and with what title, id, x and width, in what order. Every case goes through a fixed screen
 * width of 1440 and a top limit of 42, either through the `discover` helper or through the
 * overload that also takes a tray and this process's id. An id reads as the process id, a hyphen,
 * then either the control's identifier or a dotted index path that starts at the root's index. The
 * cases cover bounds on geometry, roles and actions, title fallback, depth and child limits,
 * cycles, merging of tray items and a stable sort by x.
 */
#include "AccessibleFakes.h"
#include "TestMain.h"
#include "overflow/MenuBarDiscovery.h"
#include "overflow/MenuOverflow.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Tavelin;
using namespace Tavelin::Testing;

namespace {

// A control is kept only while its x is below this width.
constexpr double ScreenWidth = 1440;
// A control is kept only while its y is below this limit.
constexpr double TopLimit = 42;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();

const QString Button = QStringLiteral("AXButton");

// Passes the fixed width and limit, so cases state only the applications.
QList<OverflowItem> discover(const QList<AccessibleApplication> &applications)
{
    return MenuOverflow::discover(applications, ScreenWidth, TopLimit);
}

// Ids in the order discover returned, so comparisons check order as well as content.
QStringList idsOf(const QList<OverflowItem> &items)
{
    QStringList ids;
    for (const OverflowItem &item : items)
        ids.append(item.id);
    return ids;
}

// A chain of groups `levels` deep ending in a control; the control sits at depth `levels`.
AccessibleElementPtr nested(int levels, const AccessibleElementPtr &control)
{
    // nested(0, c) is c itself; nested(2, c) puts c two groups down, at depth 3 when the chain
    // hangs from an application root.
    AccessibleElementPtr element = control;
    for (int level = 0; level < levels; ++level)
        element = FakeElement::group({element});
    return element;
}

} // namespace

class TestMenuBarDiscovery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void control_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<bool>("readableActions");
        QTest::addColumn<QStringList>("actions");
        // Row values are in attribute order: AXDescription, AXTitle, AXHelp.
        QTest::addColumn<QStringList>("titles"); // description, title, help; empty ones unset
        QTest::addColumn<QString>("applicationName"); // empty: the application has none
        QTest::addColumn<QString>("expectedTitle");   // empty: not listed

        // Defaults shared by most rows: a press action, a description of Wi-Fi and an application
        // named Radio.
        const QStringList press{QStringLiteral("AXPress")};
        const QStringList described{QStringLiteral("Wi-Fi"), QString(), QString()};
        const QString app = QStringLiteral("Radio");
        const QString wifi = QStringLiteral("Wi-Fi");

        // Where a control may sit.
        QTest::newRow("x = 0 is listed") << Button << QRectF(0, 0, 24, 22) << true << press << described << app << wifi;
        // The accepted x range is half open: 1440 is dropped, while 1439.5 is kept even though the
        // control extends past the edge.
        QTest::newRow("x at the screen width is dropped") << Button << QRectF(ScreenWidth, 0, 24, 22) << true << press << described << app << QString();
        QTest::newRow("just inside the right edge") << Button << QRectF(ScreenWidth - 0.5, 0, 24, 22) << true << press << described << app << wifi;
        // Likewise for y: 42 is dropped and 41 is kept.
        QTest::newRow("y at the top limit is dropped") << Button << QRectF(900, TopLimit, 24, 22) << true << press << described << app << QString();
        QTest::newRow("y just above the top limit") << Button << QRectF(900, TopLimit - 1, 24, 22) << true << press << described << app << wifi;
        // Negative positions and zero or negative widths are dropped.
        QTest::newRow("negative x") << Button << QRectF(-30, 0, 24, 22) << true << press << described << app << QString();
        QTest::newRow("negative y") << Button << QRectF(900, -5, 24, 22) << true << press << described << app << QString();
        QTest::newRow("zero width") << Button << QRectF(900, 0, 0, 22) << true << press << described << app << QString();
        QTest::newRow("negative width") << Button << QRectF(900, 0, -24, 22) << true << press << described << app << QString();
        // Non-finite values, or an x far off screen, are dropped instead of reaching the
        // comparisons with odd results.
        QTest::newRow("NaN x") << Button << QRectF(NaN, 0, 24, 22) << true << press << described << app << QString();
        QTest::newRow("NaN width") << Button << QRectF(900, 0, NaN, 22) << true << press << described << app << QString();
        QTest::newRow("infinite width") << Button << QRectF(900, 0, Infinity, 22) << true << press << described << app << QString();
        QTest::newRow("huge x") << Button << QRectF(1e300, 0, 24, 22) << true << press << described << app << QString();

        // Roles and actions.
        QTest::newRow("menu bar item") << QStringLiteral("AXMenuBarItem") << QRectF(900, 0, 24, 22) << true << press << described << app << wifi;
        QTest::newRow("menu button") << QStringLiteral("AXMenuButton") << QRectF(900, 0, 24, 22) << true << press << described << app << wifi;
        // Only button, menu button and menu bar item roles count as controls.
        QTest::newRow("other role") << QStringLiteral("AXStaticText") << QRectF(900, 0, 24, 22) << true << press << described << app << QString();
        // Either AXPress or AXShowMenu is enough; a control with only other actions is dropped.
        QTest::newRow("only AXShowMenu") << Button << QRectF(900, 0, 24, 22) << true << QStringList{QStringLiteral("AXShowMenu")} << described << app << wifi;
        QTest::newRow("neither action") << Button << QRectF(900, 0, 24, 22) << true << QStringList{QStringLiteral("AXRaise")} << described << app << QString();
        // When the action list cannot be read at all, the control is dropped too.
        QTest::newRow("unreadable actions") << Button << QRectF(900, 0, 24, 22) << false << QStringList() << described << app << QString();

        // Titles, in order of preference.
        QTest::newRow("empty description, title Clock") << Button << QRectF(900, 0, 24, 22) << true << press
                                                        << QStringList{QString(), QStringLiteral("Clock"), QStringLiteral("Shows the time")} << app << QStringLiteral("Clock");
        // Title preference: description, then title, then help, then the application's name, then
        // the fixed text "Menu control".
        QTest::newRow("description before title") << Button << QRectF(900, 0, 24, 22) << true << press
                                                  << QStringList{QStringLiteral("Battery"), QStringLiteral("Power"), QString()} << app << QStringLiteral("Battery");
        QTest::newRow("help last") << Button << QRectF(900, 0, 24, 22) << true << press
                                   << QStringList{QString(), QString(), QStringLiteral("Volume")} << app << QStringLiteral("Volume");
        // All three attributes empty: the application's name stands in.
        QTest::newRow("application name") << Button << QRectF(900, 0, 24, 22) << true << press << QStringList{QString(), QString(), QString()} << app << app;
        // No application name either, so the fixed fallback is used.
        QTest::newRow("Menu control") << Button << QRectF(900, 0, 24, 22) << true << press << QStringList{QString(), QString(), QString()} << QString()
                                      << QStringLiteral("Menu control");
    }

    void control()
    {
        QFETCH(QString, role);
        QFETCH(QRectF, frame);
        QFETCH(bool, readableActions);
        QFETCH(QStringList, actions);
        QFETCH(QStringList, titles);
        QFETCH(QString, applicationName);
        QFETCH(QString, expectedTitle);

        // Unreadable actions are modelled by passing no list at all.
        auto element = FakeElement::control(role, frame, readableActions ? std::optional(actions) : std::nullopt);
        const QStringList attributes{QStringLiteral("AXDescription"), QStringLiteral("AXTitle"), QStringLiteral("AXHelp")};
        // Only the description is set present-but-empty when blank, so the row checks that an
        // empty description falls through to the title; blank title and help stay unset.
        for (int index = 0; index < attributes.size(); ++index) {
            if (!titles.at(index).isEmpty())
                element->set(attributes.at(index), titles.at(index));
            else if (index == 0)
                element->set(attributes.at(index), QString()); // present but empty
        }
        // An empty name in the row means the application has no name.
        const std::optional<QString> name = applicationName.isEmpty() ? std::nullopt : std::optional(applicationName);
        const QList<OverflowItem> items = discover({fakeApplication(7, {element}, name)});

        // An empty expected title means the row expects nothing to be listed.
        if (expectedTitle.isEmpty()) {
            QVERIFY2(items.isEmpty(), qPrintable(idsOf(items).join(QLatin1Char(' '))));
            return;
        }
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().title, expectedTitle);
        QCOMPARE(items.first().x, frame.x());
        QCOMPARE(items.first().width, frame.width());
        // The item holds the same element, so activation acts on the control that was found.
        QCOMPARE(items.first().element.get(), element.get());
    }

    // A size given as a point and a missing position both make a control's frame unreadable, and
    // each is dropped.
    void geometryOfTheWrongType()
    {
        auto element = FakeElement::control(Button, QRectF(900, 0, 24, 22));
        element->set(AccessibleNames::Size, QPointF(24, 22));
        auto missing = FakeElement::control(Button, QRectF(950, 0, 24, 22));
        missing->attributes.remove(AccessibleNames::Position);
        QVERIFY(discover({fakeApplication(7, {element, missing})}).isEmpty());
    }

    void identities()
    {
        // Fourth child of the first root, without an identifier.
        AccessibleElementList children;
        // Controls without identifiers are named by index path: root 0, then their child index,
        // giving 512-0.0 to 512-0.3.
        for (int index = 0; index < 4; ++index)
            children.append(FakeElement::control(Button, QRectF(100 + index * 30, 0, 24, 22)));
        auto clock = FakeElement::control(Button, QRectF(1300, 0, 40, 22));
        clock->set(AccessibleNames::Identifier, QStringLiteral("clock-item"));
        // Identifiers are used as given; two controls sharing one both get 88-clock-item.
        auto sameIdentifier = FakeElement::control(Button, QRectF(1350, 0, 40, 22));
        sameIdentifier->set(AccessibleNames::Identifier, QStringLiteral("clock-item"));
        // An empty identifier is still taken as the identifier, leaving just 88-.
        auto emptyIdentifier = FakeElement::control(Button, QRectF(1400, 0, 20, 22));
        emptyIdentifier->set(AccessibleNames::Identifier, QString());

        const QList<OverflowItem> items = discover({fakeApplication(512, children),
                                                    fakeApplication(88, {clock, sameIdentifier, emptyIdentifier})});
        QCOMPARE(idsOf(items), (QStringList{QStringLiteral("512-0.0"), QStringLiteral("512-0.1"), QStringLiteral("512-0.2"),
                                            QStringLiteral("512-0.3"), QStringLiteral("88-clock-item"),
                                            QStringLiteral("88-clock-item"), QStringLiteral("88-")}));
    }

    void depthLimit()
    {
        // atThree sits at depth 3 and is kept; atFour, one group deeper, is dropped.
        auto atThree = FakeElement::control(Button, QRectF(100, 0, 24, 22));
        auto atFour = FakeElement::control(Button, QRectF(200, 0, 24, 22));
        // The root is depth 0, so two groups below it put a control at depth 3.
        const QList<OverflowItem> items = discover({fakeApplication(7, {nested(2, atThree), nested(3, atFour)})});
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().element.get(), atThree.get());
        // Path: root 0, first group, second group, control, each at child index 0.
        QCOMPARE(items.first().id, QStringLiteral("7-0.0.0.0"));
    }

    void childLimit()
    {
        // 200 controls, all within the screen at x up to 995.
        AccessibleElementList children;
        for (int index = 0; index < 200; ++index)
            children.append(FakeElement::control(Button, QRectF(index * 5, 0, 4, 22)));
        const QList<OverflowItem> items = discover({fakeApplication(7, children)});
        // Only the first MaximumChildren children are read; the last kept has index 127.
        QCOMPARE(items.size(), MenuBarDiscovery::MaximumChildren);
        QCOMPARE(items.last().id, QStringLiteral("7-0.127"));
    }

    void cyclesAndSharedSubtrees()
    {
        // The control appears twice in the group's own child list, and the group appears in two
        // applications' roots.
        auto control = FakeElement::control(Button, QRectF(100, 0, 24, 22));
        auto loop = FakeElement::group({control});
        // The group lists itself and the control twice; a second application shares it.
        loop->set(AccessibleNames::Children, AccessibleElementList{loop, control, control, nullptr});
        const QList<OverflowItem> items = discover({fakeApplication(7, {loop}), fakeApplication(8, {loop})});
        // The self-reference, the second copy of the control and the null are skipped; application
        // 8 adds nothing, since its subtree was already walked.
        QCOMPARE(idsOf(items), QStringList{QStringLiteral("7-0.0.1")});
    }

    void vanishedElements()
    {
        // An element that answers nothing at all, and an application with no element.
        auto gone = std::make_shared<FakeElement>();
        // An element that answers nothing, a null child and an application with a null element all
        // give no items and no failure.
        const QList<AccessibleApplication> applications{fakeApplication(7, {gone, nullptr}),
                                                        AccessibleApplication{9, {}, {}, {}, nullptr}};
        QVERIFY(discover(applications).isEmpty());
    }

    void mainMenuBarOnlyForSystemOwners()
    {
        // Each application has a main menu bar attribute, a child with the AXMenuBar role and a
        // window child, each holding one control.
        auto makeApplication = [](qint64 pid, const QString &bundle) {
            AccessibleApplication application = fakeApplication(pid, {});
            application.bundleIdentifier = bundle;
            auto element = std::static_pointer_cast<FakeElement>(application.element);
            element->set(AccessibleNames::MenuBar,
                         AccessibleElementPtr(FakeElement::group({FakeElement::control(Button, QRectF(10, 0, 20, 22))})));
            auto childBar = FakeElement::group({FakeElement::control(Button, QRectF(50, 0, 20, 22))}, QStringLiteral("AXMenuBar"));
            auto window = FakeElement::group({FakeElement::control(Button, QRectF(90, 0, 20, 22))}, QStringLiteral("AXWindow"));
            element->set(AccessibleNames::Children, AccessibleElementList{window, childBar});
            return application;
        };
        // Roots: 0 the (empty) extras menu bar, 1 the main menu bar, 2 the child menu bar.
        QCOMPARE(idsOf(discover({makeApplication(3, QStringLiteral("com.apple.controlcenter"))})),
                 (QStringList{QStringLiteral("3-1.0"), QStringLiteral("3-2.0")}));
        QCOMPARE(idsOf(discover({makeApplication(4, QStringLiteral("com.apple.systemuiserver"))})),
                 (QStringList{QStringLiteral("4-1.0"), QStringLiteral("4-2.0")}));
        // For any other application neither menu bar is searched, so nothing is listed.
        QVERIFY(discover({makeApplication(5, QStringLiteral("org.example.Editor"))}).isEmpty());
    }

    void topLevelsInTheStrip()
    {
        // Where an application offers all its top-level elements, only those inside the
        // strip are searched.
        auto panel = FakeElement::group({FakeElement::control(Button, QRectF(1000, 4, 24, 22))}, QStringLiteral("AXWindow"));
        panel->set(AccessibleNames::Position, QPointF(0, 0));
        panel->set(AccessibleNames::Size, QSizeF(ScreenWidth, 32));
        // The window starts at y 30 but reaches far below the strip, so it is skipped even though
        // its control at y 35 is under the top limit.
        auto window = FakeElement::group({FakeElement::control(Button, QRectF(300, 35, 24, 22))}, QStringLiteral("AXWindow"));
        window->set(AccessibleNames::Position, QPointF(0, 30));
        window->set(AccessibleNames::Size, QSizeF(800, 600));
        auto application = std::make_shared<FakeElement>();
        application->set(AccessibleNames::ExtrasMenuBar, AccessibleElementList{window, panel});
        const QList<OverflowItem> items = discover({AccessibleApplication{6, {}, {}, {}, application}});
        QCOMPARE(idsOf(items), QStringList{QStringLiteral("6-0.0")});
        // The only item comes from the panel, at the panel control's x.
        QCOMPARE(items.first().x, 1000.0);
    }

    void containersInTheStripCountDepthAfresh()
    {
        // As a panel nests its launcher: window, panel, plugin box, filler, button. Each
        // container lies in the strip, so the button counts as one level below the filler.
        auto launcher = FakeElement::control(Button, QRectF(0, 0, 28, 28));
        // Builds a group that reports its own position and size.
        auto inStrip = [](const AccessibleElementList &children, QRectF frame) {
            auto group = FakeElement::group(children);
            group->set(AccessibleNames::Position, frame.topLeft());
            group->set(AccessibleNames::Size, frame.size());
            return group;
        };
        auto filler = inStrip({launcher}, QRectF(0, 0, 28, 28));
        auto panel = inStrip({inStrip({filler}, QRectF(0, 0, 28, 28))}, QRectF(0, 0, ScreenWidth, 28));
        // A tray nests its icons nine levels down.
        AccessibleElementPtr tray = FakeElement::control(Button, QRectF(1390, 0, 22, 28));
        for (int level = 0; level < 8; ++level)
            tray = inStrip({tray}, QRectF(1389, 0, 23, 28));
        // Containers outside the strip are not searched, whatever they claim to hold.
        auto below = inStrip({FakeElement::control(Button, QRectF(500, 5, 24, 22))}, QRectF(0, 300, 800, 400));
        // Containers that do not tell where they are keep the ordinary count.
        auto zero = inStrip({nested(3, FakeElement::control(Button, QRectF(700, 0, 24, 22)))}, QRectF(0, 0, 0, 0));
        auto negative = inStrip({nested(3, FakeElement::control(Button, QRectF(720, 0, 24, 22)))}, QRectF(0, 0, -5, -5));

        const QList<OverflowItem> items = discover({fakeApplication(7, {panel, tray, below, zero, negative})});
        // The launcher path is root 0 then four index-0 steps; the tray icon, second root child,
        // lies nine levels down and is still kept.
        QCOMPARE(idsOf(items), (QStringList{QStringLiteral("7-0.0.0.0.0"), QStringLiteral("7-0.1.0.0.0.0.0.0.0.0")}));
    }

    void deepAndCyclicContainersAreBounded()
    {
        // A chain of 200 containers in the strip, with a control at its end and one near the
        // top, and a container that holds itself.
        auto inStrip = [](const AccessibleElementList &children) {
            auto group = FakeElement::group(children);
            group->set(AccessibleNames::Position, QPointF(0, 0));
            group->set(AccessibleNames::Size, QSizeF(ScreenWidth, 28));
            return group;
        };
        // The innermost control at x 100 lies 200 containers down and is expected to be dropped.
        AccessibleElementPtr chain = FakeElement::control(Button, QRectF(100, 0, 24, 22));
        for (int level = 0; level < 200; ++level) {
            // At level 190 a second control at x 200 is added beside the chain, leaving it ten
            // containers below the top.
            chain = level == 190 ? inStrip({chain, FakeElement::control(Button, QRectF(200, 0, 24, 22))}) : inStrip({chain});
        }
        auto loop = inStrip({});
        // A container listing itself must not be walked again; its control at x 300 is found once.
        loop->set(AccessibleNames::Children, AccessibleElementList{loop, FakeElement::control(Button, QRectF(300, 0, 24, 22))});
        const QList<OverflowItem> items = discover({fakeApplication(7, {chain, loop})});
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).x, 200.0); // ten levels down
        QCOMPARE(items.at(1).x, 300.0);
    }

    void trayItems()
    {
        // The tray process shows four icons: one it names after its item, two it leaves
        // unnamed (this process's own and another's), and one named after this process's item.
        constexpr qint64 Own = 100;
        constexpr qint64 Tray = 200;
        auto named = FakeElement::control(Button, QRectF(1300, 0, 22, 28));
        named->set(AccessibleNames::Description, QStringLiteral("Weather"));
        auto unnamed = FakeElement::control(Button, QRectF(1330, 0, 22, 28));
        auto unnamedOwn = FakeElement::control(Button, QRectF(1360, 0, 22, 28));
        auto namedOwn = FakeElement::control(Button, QRectF(1390, 0, 22, 28));
        namedOwn->set(AccessibleNames::Description, QStringLiteral("Tavelin"));
        auto launcher = FakeElement::control(Button, QRectF(0, 0, 28, 28));
        // Same name as a tray item, but it belongs to process 300, not the tray host, so it is not
        // matched.
        launcher->set(AccessibleNames::Description, QStringLiteral("Weather")); // not the tray's
        const QList<AccessibleApplication> applications{fakeApplication(Tray, {named, unnamed, unnamedOwn, namedOwn}),
                                                        fakeApplication(300, {launcher})};

        // Each tray item has its own element with an empty frame, for items that cannot be matched
        // to an icon.
        const auto item = [](qint64 process, const QString &key, const QString &title) {
            return AccessibleTrayItem{process, key, title, QIcon(), FakeElement::control(Button, QRectF())};
        };
        AccessibleTray tray;
        tray.hostProcessId = Tray;
        // Weather matches the tray's named icon; Tavelin is this process's own item; Chat and the
        // untitled mail item have no matching icon.
        tray.items = {item(400, QStringLiteral("weather"), QStringLiteral("Weather")),
                      item(Own, QStringLiteral("Tavelin"), QStringLiteral("Tavelin")),
                      item(500, QStringLiteral("chat_1"), QStringLiteral("Chat")),
                      item(600, QStringLiteral("mail"), QString())};
        const QList<OverflowItem> items = MenuOverflow::discover(applications, tray, Own, ScreenWidth, TopLimit);

        // The launcher stays; the Weather item becomes the tray's named icon with its id; the
        // unnamed icons and this process's item and icon are left out; Chat and mail are added
        // with ids from process and key.
        QCOMPARE(idsOf(items), (QStringList{QStringLiteral("300-0.0"), QStringLiteral("200-0.0"), QStringLiteral("500-chat_1"),
                                            QStringLiteral("600-mail")}));
        QCOMPARE(items.at(1).element.get(), named.get()); // pressed through the tray's own control
        // A matched item keeps the icon's position.
        QVERIFY(items.at(1).positionKnown);
        QCOMPARE(items.at(2).title, QStringLiteral("Chat"));
        QCOMPARE(items.at(2).element.get(), tray.items.at(2).element.get());
        // An unmatched item has no position and is placed at x equal to the screen width, after
        // every positioned control.
        QCOMPARE(items.at(2).positionKnown, false);
        QCOMPARE(items.at(2).x, ScreenWidth);
        // The untitled tray item falls back to the fixed title.
        QCOMPARE(items.at(3).title, QStringLiteral("Menu control"));

        // Without a tray (no watcher), the tray's controls stay as they are.
        QCOMPARE(MenuOverflow::discover(applications, AccessibleTray{}, Own, ScreenWidth, TopLimit).size(), 5);
    }

    void sortedStablyByX()
    {
        auto first = FakeElement::control(Button, QRectF(500, 0, 24, 22));
        auto second = FakeElement::control(Button, QRectF(500, 0, 30, 22));
        auto left = FakeElement::control(Button, QRectF(100, 0, 24, 22));
        const QList<OverflowItem> items = discover({fakeApplication(1, {first}), fakeApplication(2, {second, left})});
        // Sorted by x, with the tie at x 500 kept in input order: application 1's control before
        // application 2's.
        QCOMPARE(idsOf(items), (QStringList{QStringLiteral("2-0.1"), QStringLiteral("1-0.0"), QStringLiteral("2-0.0")}));
    }
};

TAVELIN_TEST_GUILESS_MAIN(TestMenuBarDiscovery)
#include "tst_menubardiscovery.moc"
