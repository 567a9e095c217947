// How AT-SPI roles and action names read in the vocabulary the discovery uses.
#include "TestMain.h"
#include "platform/linux/AtspiBusElement.h"
#include "platform/linux/AtspiRoles.h"

#include <QTest>


using namespace Tavelin;

// Table-driven checks of AtspiBusElement's static roleName and actionName mappings.
class TestAtspiNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roles_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        // Push and toggle buttons both read as AXButton; menus and menu items get the menu names
        // the discovery accepts.
        QTest::newRow("push button") << int(AtspiRoles::PushButton) << QStringLiteral("AXButton");
        QTest::newRow("toggle button") << int(AtspiRoles::ToggleButton) << QStringLiteral("AXButton");
        QTest::newRow("menu") << int(AtspiRoles::Menu) << QStringLiteral("AXMenuButton");
        QTest::newRow("menu item") << int(AtspiRoles::MenuItem) << QStringLiteral("AXMenuBarItem");
        QTest::newRow("menu bar") << int(AtspiRoles::MenuBar) << QStringLiteral("AXMenuBar");
        // Roles outside the mapping keep a readable role name, which the discovery treats as
        // neither control nor container.
        QTest::newRow("check menu item is no control") << int(AtspiRoles::CheckMenuItem) << QStringLiteral("check menu item");
        // Panels, fillers, tool bars and frames all read as AXGroup, so the walk descends into
        // them.
        QTest::newRow("panel is a container") << int(AtspiRoles::Panel) << QStringLiteral("AXGroup");
        QTest::newRow("filler is a container") << int(AtspiRoles::Filler) << QStringLiteral("AXGroup");
        QTest::newRow("tool bar is a container") << int(AtspiRoles::ToolBar) << QStringLiteral("AXGroup");
        QTest::newRow("frame is a container") << int(AtspiRoles::Frame) << QStringLiteral("AXGroup");
        QTest::newRow("label is no container") << int(AtspiRoles::Label) << QStringLiteral("label");
        // Invalid, negative and values past 129 give an empty string instead of a name.
        QTest::newRow("invalid") << int(AtspiRoles::Invalid) << QString();
        QTest::newRow("the last the protocol defines") << 129 << QStringLiteral("push button menu");
        QTest::newRow("beyond the protocol") << 130 << QString();
        QTest::newRow("negative") << -1 << QString();
    }

    void roles()
    {
        QFETCH(int, role);
        QFETCH(QString, name);
        QCOMPARE(AtspiBusElement::roleName(role), name);
    }

    void actions_data()
    {
        QTest::addColumn<QString>("atspi");
        QTest::addColumn<QString>("name");
        // Different toolkits' spellings fold into the same two names: AXPress and AXShowMenu.
        QTest::newRow("Qt press") << QStringLiteral("Press") << QStringLiteral("AXPress");
        QTest::newRow("GTK click") << QStringLiteral("click") << QStringLiteral("AXPress");
        QTest::newRow("activate") << QStringLiteral("activate") << QStringLiteral("AXPress");
        QTest::newRow("Qt show menu") << QStringLiteral("ShowMenu") << QStringLiteral("AXShowMenu");
        QTest::newRow("popup") << QStringLiteral("popup") << QStringLiteral("AXShowMenu");
        // Names with no mapping pass through unchanged.
        QTest::newRow("other actions keep their name") << QStringLiteral("SetFocus") << QStringLiteral("SetFocus");
    }

    void actions()
    {
        QFETCH(QString, atspi);
        QFETCH(QString, name);
        QCOMPARE(AtspiBusElement::actionName(atspi), name);
    }
};

TAVELIN_TEST_GUILESS_MAIN(TestAtspiNames)
#include "tst_atspinames.moc"
