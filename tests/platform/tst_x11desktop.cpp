// The top panel's height as the X server tells it, when the desktop's work area says
// nonsense: the strip is then the tallest dock window along the top, here none, so 0, and
// never a negative or screen-sized strip. Changes the root window's properties, so it runs
// alone.
#include "TestMain.h"
#include "platform/linux/X11Desktop.h"

#include <QProcess>
#include <QTest>

using namespace Tavelin;

namespace {

const QRect Screen(0, 0, 1440, 900);

bool xprop(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xprop"), QStringList{QStringLiteral("-root")} + arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool setCardinals(const QString &property, const QString &values)
{
    return xprop({QStringLiteral("-f"), property, QStringLiteral("32c"), QStringLiteral("-set"), property, values});
}

void removeProperty(const QString &property)
{
    (void)xprop({QStringLiteral("-remove"), property});
}

} // namespace

class X11DesktopTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        removeProperty(QStringLiteral("_NET_WORKAREA"));
        removeProperty(QStringLiteral("_NET_CURRENT_DESKTOP"));
    }

    void topPanelHeightFromTheWorkArea_data()
    {
        QTest::addColumn<QString>("workArea");      // empty: not set
        QTest::addColumn<QString>("currentDesktop"); // empty: not set
        QTest::addColumn<int>("height");

        QTest::newRow("no work area") << QString() << QString() << 0;
        QTest::newRow("a 28-pixel panel") << QStringLiteral("0, 28, 1440, 872") << QString() << 28;
        QTest::newRow("the second desktop's area") << QStringLiteral("0, 0, 1440, 900, 0, 48, 1440, 852")
                                                   << QStringLiteral("1") << 48;
        QTest::newRow("nothing reserved") << QStringLiteral("0, 0, 1440, 900") << QString() << 0;
        // -28 as the 32-bit cardinal it is stored as.
        QTest::newRow("negative top") << QStringLiteral("0, 4294967268, 1440, 928") << QString() << 0;
        QTest::newRow("half the screen") << QStringLiteral("0, 450, 1440, 450") << QString() << 0;
        QTest::newRow("zero width") << QStringLiteral("0, 28, 0, 872") << QString() << 0;
        QTest::newRow("beside the screen") << QStringLiteral("2000, 28, 1440, 872") << QString() << 0;
        QTest::newRow("current desktop past the list") << QStringLiteral("0, 28, 1440, 872") << QStringLiteral("5") << 0;
        QTest::newRow("truncated") << QStringLiteral("0, 28, 1440") << QString() << 0;
    }

    void topPanelHeightFromTheWorkArea()
    {
        QFETCH(QString, workArea);
        QFETCH(QString, currentDesktop);
        QFETCH(int, height);

        if (!workArea.isEmpty())
            QVERIFY(setCardinals(QStringLiteral("_NET_WORKAREA"), workArea));
        if (!currentDesktop.isEmpty())
            QVERIFY(setCardinals(QStringLiteral("_NET_CURRENT_DESKTOP"), currentDesktop));
        QCOMPARE(X11Desktop::topPanelHeight(Screen), height);
    }
};

TAVELIN_TEST_GUILESS_MAIN(X11DesktopTest)
#include "tst_x11desktop.moc"
