// How AT-SPI roles and action names read in the vocabulary the discovery uses.
#include "TestMain.h"
#include "platform/linux/AtspiBusElement.h"

#include <QTest>

#include <atspi/atspi.h>

using namespace Tavelin;

class TestAtspiNames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roles_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::newRow("push button") << int(ATSPI_ROLE_PUSH_BUTTON) << QStringLiteral("AXButton");
        QTest::newRow("toggle button") << int(ATSPI_ROLE_TOGGLE_BUTTON) << QStringLiteral("AXButton");
        QTest::newRow("menu") << int(ATSPI_ROLE_MENU) << QStringLiteral("AXMenuButton");
        QTest::newRow("menu item") << int(ATSPI_ROLE_MENU_ITEM) << QStringLiteral("AXMenuBarItem");
        QTest::newRow("menu bar") << int(ATSPI_ROLE_MENU_BAR) << QStringLiteral("AXMenuBar");
        QTest::newRow("check menu item is no control") << int(ATSPI_ROLE_CHECK_MENU_ITEM) << QStringLiteral("check menu item");
        QTest::newRow("panel is a container") << int(ATSPI_ROLE_PANEL) << QStringLiteral("AXGroup");
        QTest::newRow("filler is a container") << int(ATSPI_ROLE_FILLER) << QStringLiteral("AXGroup");
        QTest::newRow("tool bar is a container") << int(ATSPI_ROLE_TOOL_BAR) << QStringLiteral("AXGroup");
        QTest::newRow("frame is a container") << int(ATSPI_ROLE_FRAME) << QStringLiteral("AXGroup");
        QTest::newRow("label is no container") << int(ATSPI_ROLE_LABEL) << QStringLiteral("label");
        QTest::newRow("invalid") << int(ATSPI_ROLE_INVALID) << QString();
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
        QTest::newRow("Qt press") << QStringLiteral("Press") << QStringLiteral("AXPress");
        QTest::newRow("GTK click") << QStringLiteral("click") << QStringLiteral("AXPress");
        QTest::newRow("activate") << QStringLiteral("activate") << QStringLiteral("AXPress");
        QTest::newRow("Qt show menu") << QStringLiteral("ShowMenu") << QStringLiteral("AXShowMenu");
        QTest::newRow("popup") << QStringLiteral("popup") << QStringLiteral("AXShowMenu");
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
