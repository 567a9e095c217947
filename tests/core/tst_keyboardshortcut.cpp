/*
 * Checks KeyboardShortcut::parse with table-driven cases. Accepted text must yield a combination
 * whose key and modifier flags match the row. Refused text must leave the combination empty, must
 * not count as off, and must carry a problem naming the reason. Blank text must count as off. The
 * last slot checks that the toggle-shortcut entry of PreferenceCatalog applies the same rules to a
 * stored value and refuses a value that is not a string.
 */
#include "TestMain.h"
#include "core/KeyboardShortcut.h"
#include "core/PreferenceCatalog.h"

#include <QJsonValue>
#include <QTest>

using namespace Tavelin;

class KeyboardShortcutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs the text with the expected Qt key and modifier flags, both cast to int so
    // they compare as plain numbers; zero means no modifier.
    void parsesCombinations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("default") << "Meta+Alt+Space" << int(Qt::Key_Space) << int(Qt::MetaModifier | Qt::AltModifier);
        QTest::newRow("any case, blanks around") << "  meta+alt+space " << int(Qt::Key_Space)
                                                 << int(Qt::MetaModifier | Qt::AltModifier);
        QTest::newRow("Super is Meta") << "Super+T" << int(Qt::Key_T) << int(Qt::MetaModifier);
        QTest::newRow("with Shift") << "Ctrl+Shift+K" << int(Qt::Key_K) << int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("function key alone") << "F12" << int(Qt::Key_F12) << 0;
        QTest::newRow("media key alone") << "Media Play" << int(Qt::Key_MediaPlay) << 0;
        // After the separator, the second plus must be read as the key itself, not as another
        // separator.
        QTest::newRow("plus key") << "Ctrl++" << int(Qt::Key_Plus) << int(Qt::ControlModifier);
    }

    void parsesCombinations()
    {
        QFETCH(QString, text);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        const KeyboardShortcut shortcut = KeyboardShortcut::parse(text);
        // The problem text is printed when this check fails, so a wrongly refused row shows why.
        QVERIFY2(shortcut.combination, qPrintable(shortcut.problem));
        QCOMPARE(int(shortcut.combination->key()), key);
        QCOMPARE(int(shortcut.combination->keyboardModifiers()), modifiers);
        QVERIFY(shortcut.problem.isEmpty());
    }

    void refusesWhatNamesNoCombination_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reason");
        // Each reason is a fragment matched with contains, so the full message may carry more
        // words around it.
        QTest::newRow("unknown key") << "Meta+Alt+Foo" << "unknown key name";
        QTest::newRow("trailing plus") << "Meta+Alt+Space+" << "unknown key name";
        QTest::newRow("two combinations") << "Ctrl+X, Ctrl+C" << "only one combination";
        QTest::newRow("modifiers only") << "Meta+Alt" << "needs a key besides the modifiers";
        QTest::newRow("typing key alone") << "Space" << "needs Ctrl, Alt or Meta";
        QTest::newRow("shifted letter") << "Shift+A" << "needs Ctrl, Alt or Meta";
        QTest::newRow("keypad modifier") << "Ctrl+Num+1" << "only Ctrl, Alt, Meta and Shift";
        // A very long single word must still come back refused as an unknown key.
        QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('x')) << "unknown key name";
    }

    void refusesWhatNamesNoCombination()
    {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        const KeyboardShortcut shortcut = KeyboardShortcut::parse(text);
        QVERIFY(!shortcut.combination);
        // A refused text is distinct from an off shortcut: only blank text turns it off, as
        // emptyTextTurnsItOff checks.
        QVERIFY(!shortcut.isOff());
        QVERIFY2(shortcut.problem.contains(reason), qPrintable(shortcut.problem));
    }

    void emptyTextTurnsItOff()
    {
        QVERIFY(KeyboardShortcut::parse(QString()).isOff());
        QVERIFY(KeyboardShortcut::parse(QStringLiteral("  ")).isOff());
    }

    void preferenceRefusesBadCombinations()
    {
        const PreferenceDefinition *definition = PreferenceCatalog::find(PreferenceKeys::ToggleShortcut);
        QVERIFY(definition);
        QCOMPARE(definition->defaultValue.toString(), QStringLiteral("Meta+Alt+Space"));
        QVERIFY(definition->problem(QStringLiteral("Ctrl+Alt+T")).isEmpty());
        // An empty string passes the catalog check because it stands for a shortcut that is off.
        QVERIFY(definition->problem(QString()).isEmpty());
        QVERIFY(definition->problem(QStringLiteral("Meta+Alt+Foo")).contains(QStringLiteral("not a key combination")));
        QVERIFY(definition->problem(QJsonValue(3)).contains(QStringLiteral("not a string")));
    }
};

TAVELIN_TEST_GUILESS_MAIN(KeyboardShortcutTest)
#include "tst_keyboardshortcut.moc"
