// Reduce motion and the colour scheme, read from a desktop portal on the test session's bus.
#include "TestMain.h"
#include "platform/linux/PortalAppearance.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>

using namespace Tavelin;

namespace {

// A connection of its own, as a real portal is another process: our own signals would not
// come back to us on the same connection.
QDBusConnection portalBus()
{
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
}

// The Settings interface of org.freedesktop.portal.Desktop, answering from a table.
class FakePortalSettings : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit FakePortalSettings(QObject *parent)
        : QDBusAbstractAdaptor(parent)
    {
    }

    QHash<QString, QVariant> values;

    void change(const QString &nameSpace, const QString &key, const QVariant &value)
    {
        values.insert(nameSpace + QLatin1Char('/') + key, value);
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
        portalBus().send(signal);
    }

public Q_SLOTS:
    QDBusVariant Read(const QString &nameSpace, const QString &key)
    {
        // Older portals wrap the value twice; answer like them to cover the unwrapping.
        const QVariant value = values.value(nameSpace + QLatin1Char('/') + key);
        return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
    }
};

} // namespace

class PortalAppearanceTest : public QObject
{
    Q_OBJECT

private:
    QObject m_portal;
    FakePortalSettings *m_settings = nullptr;

    // A read of our own on the session connection, sent after those of any PortalAppearance
    // made before: the portal answers in order, so once this answer is handled, theirs are too.
    static bool readBackFromThePortal()
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                                           QStringLiteral("/org/freedesktop/portal/desktop"),
                                                           QStringLiteral("org.freedesktop.portal.Settings"),
                                                           QStringLiteral("Read"));
        call << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations");
        QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(call));
        bool answered = false;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, [&answered] { answered = true; });
        return QTest::qWaitFor([&answered] { return answered; }) && !watcher.isError();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_settings = new FakePortalSettings(&m_portal);
        m_settings->values.insert(QStringLiteral("org.gnome.desktop.interface/enable-animations"), false);
        m_settings->values.insert(QStringLiteral("org.freedesktop.appearance/color-scheme"), 1u);
        QDBusConnection bus = portalBus();
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &m_portal));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }

    void readsAndFollowsTheSettings()
    {
        PortalAppearance appearance;
        QTRY_VERIFY(appearance.reduceMotion());
        QTRY_COMPARE(appearance.colorScheme(), ColorScheme::Dark);

        QSignalSpy changed(&appearance, &Appearance::changed);
        m_settings->change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), true);
        QTRY_VERIFY(!appearance.reduceMotion());
        m_settings->change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 2u);
        QTRY_COMPARE(appearance.colorScheme(), ColorScheme::Light);
        QCOMPARE(changed.count(), 2);

        // Settings of no interest change nothing: a change that counts, sent after, comes alone.
        m_settings->change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("gtk-theme"), QStringLiteral("Adwaita"));
        m_settings->change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 1u);
        QTRY_COMPARE(appearance.colorScheme(), ColorScheme::Dark);
        QCOMPARE(changed.count(), 3);
    }

    void colorSchemeValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("dark");
        QTest::newRow("prefer dark") << QVariant(1u) << true;
        QTest::newRow("prefer light") << QVariant(2u) << false;
        QTest::newRow("no preference") << QVariant(0u) << false;
        QTest::newRow("not a number") << QVariant(QStringLiteral("dark")) << false;
    }

    void colorSchemeValues()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, dark);
        QCOMPARE(PortalAppearance::schemeFrom(value) == ColorScheme::Dark, dark);
    }

    void environmentForcesReduceMotion()
    {
        m_settings->values.insert(QStringLiteral("org.gnome.desktop.interface/enable-animations"), true);
        qputenv("TAVELIN_REDUCE_MOTION", "1");
        PortalAppearance appearance;
        QVERIFY(readBackFromThePortal());
        QVERIFY(appearance.reduceMotion()); // though the portal, now heard, has animations on
        qunsetenv("TAVELIN_REDUCE_MOTION");
        QVERIFY(!appearance.reduceMotion());
    }
};

TAVELIN_TEST_GUILESS_MAIN(PortalAppearanceTest)
#include "tst_portalappearance.moc"
