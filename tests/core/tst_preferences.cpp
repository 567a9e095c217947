/*
 * Tests Preferences, the JSON-file store, against real files in temporary folders. It covers typed
 * reads that refuse a value of another kind, writes that keep unknown keys and their exact bytes,
 * merging with another writer's keys, files that cannot be read, reload signals, and the
 * PreferencesWatcher that follows outside writes. The last slots check that PreferenceCatalog
 * turns typed text into JSON values its own definitions accept.
 */
#include "TestMain.h"
#include "core/PreferenceCatalog.h"
#include "platform/Preferences.h"
#include "platform/PreferencesWatcher.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Tavelin;

class PreferencesTest : public QObject
{
    Q_OBJECT

private:
    // A failed QVERIFY returns only from this void helper. The file is flushed and closed when it
    // leaves scope.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Returns an empty object when the file cannot be opened or holds no JSON object, so a
    // comparison with an expected object fails plainly.
    static QJsonObject readFile(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

private Q_SLOTS:
    void typesAreKeptApart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.json"));
        writeFile(path, R"({"s": "text", "n": 2, "b": false, "l": ["a", "b"], "mixed": ["a", 1]})");
        Preferences prefs(path);
        QCOMPARE(prefs.string(QStringLiteral("s")), QStringLiteral("text"));
        // Each getter returns nullopt when the stored value has another JSON type rather than
        // converting it. A list with any non-string entry is refused as a whole.
        QCOMPARE(prefs.number(QStringLiteral("s")), std::nullopt);
        QCOMPARE(prefs.number(QStringLiteral("n")), 2.0);
        QCOMPARE(prefs.boolean(QStringLiteral("b")), false);
        QCOMPARE(prefs.boolean(QStringLiteral("n")), std::nullopt);
        QCOMPARE(prefs.stringList(QStringLiteral("l")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(prefs.stringList(QStringLiteral("mixed")), std::nullopt);
        QCOMPARE(prefs.string(QStringLiteral("missing")), std::nullopt);
    }

    void unknownValuesAreWrittenBackExactlyAsRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.json"));
        // Numbers a double cannot hold, and text written by a newer version, byte for byte.
        writeFile(path, R"({"big": 12345678901234567890, "precise": 0.1000000000000000055511151231257827,)"
                        R"( "nested": {"b": [1, 2.50], "a": "\u00e9"}, "themeID": "ocean"})");
        Preferences prefs(path);
        // Writing one key must leave every other value exactly as it appeared in the file,
        // including numbers beyond double precision, trailing zeros and escapes.
        QVERIFY(prefs.setString(QStringLiteral("themeID"), QStringLiteral("rose")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        QVERIFY2(written.contains(R"("big": 12345678901234567890,)"), written.constData());
        QVERIFY(written.contains(R"("precise": 0.1000000000000000055511151231257827,)"));
        QVERIFY(written.contains(R"("nested": {"b": [1, 2.50], "a": "\u00e9"},)"));
        QCOMPARE(readFile(path).value(QStringLiteral("themeID")).toString(), QStringLiteral("rose"));
    }

    void fifoOrDeviceIsUnreadableAndNeverHangs_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("fifo") << true;
        QTest::newRow("link to /dev/zero") << false;
    }

    void fifoOrDeviceIsUnreadableAndNeverHangs()
    {
        QFETCH(bool, fifo);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.json"));
        if (fifo)
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        Preferences prefs(path); // returns at once: nothing waits for a writer or reads for ever
        // A fifo or device counts as unreadable and reads give nullopt. A write then replaces the
        // path with a regular JSON file holding only the new key, and the copy path is the name
        // plus .unreadable.
        QVERIFY(prefs.wasUnreadable());
        QCOMPARE(prefs.number(QStringLiteral("glassTint")), std::nullopt);
        QVERIFY(prefs.setNumber(QStringLiteral("glassTint"), 0.5));
        QCOMPARE(prefs.unreadableCopyPath(), path + QStringLiteral(".unreadable"));
        QCOMPARE(readFile(path), (QJsonObject{{QStringLiteral("glassTint"), 0.5}}));
    }

    void unknownKeysSurviveAWrite()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.json"));
        writeFile(path, R"({"futureKey": {"nested": 1}, "themeID": "ocean"})");
        Preferences prefs(path);
        QVERIFY(prefs.setString(QStringLiteral("themeID"), QStringLiteral("rose")));
        const QJsonObject stored = readFile(path);
        QCOMPARE(stored.value(QStringLiteral("themeID")).toString(), QStringLiteral("rose"));
        QCOMPARE(stored.value(QStringLiteral("futureKey")).toObject().value(QStringLiteral("nested")).toInt(), 1);
    }

    void anotherWritersKeysAreKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.json"));
        // The tool writes first, and the app's later write must keep the tool's key, so each write
        // merges with what the file holds at that moment.
        Preferences app(path);
        Preferences tool(path);
        tool.setNumber(QStringLiteral("glassTint"), 0.8);
        app.setString(QStringLiteral("theme"), QStringLiteral("Dark"));
        const QJsonObject stored = readFile(path);
        QCOMPARE(stored.value(QStringLiteral("glassTint")).toDouble(), 0.8);
        QCOMPARE(stored.value(QStringLiteral("theme")).toString(), QStringLiteral("Dark"));
    }

    void unreadableFileIsKeptAside()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.json"));
        const QByteArray broken = R"({"themeID": "ocean", )";
        writeFile(path, broken);
        // Broken JSON reads as empty. The first write keeps the original bytes aside under the
        // .unreadable suffix before writing a fresh file.
        Preferences prefs(path);
        QCOMPARE(prefs.string(QStringLiteral("themeID")), std::nullopt);
        QVERIFY(prefs.setBoolean(QStringLiteral("ambientMotion"), false));

        QFile aside(path + QStringLiteral(".unreadable"));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), broken);
        QCOMPARE(readFile(path), (QJsonObject{{QStringLiteral("ambientMotion"), false}}));

        // A second broken file does not replace the first one kept aside.
        writeFile(path, "[1, 2]");
        Preferences again(path);
        QVERIFY(again.setBoolean(QStringLiteral("ambientMotion"), true));
        // A top-level array is also unreadable. Since .unreadable is taken, the copy goes to
        // .unreadable-2.
        QVERIFY(QFile::exists(path + QStringLiteral(".unreadable-2")));
    }

    void missingFolderIsCreated()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("nested/tavelin/preferences.json"));
        // Folders missing from the path are created on write, and an empty list is stored as an
        // empty array.
        Preferences prefs(path);
        QVERIFY(prefs.setStringList(QStringLiteral("enabledModules"), {}));
        QCOMPARE(readFile(path).value(QStringLiteral("enabledModules")).toArray().size(), 0);
    }

    void reloadAnnouncesOnlyWhatChanged()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.json"));
        writeFile(path, R"({"themeID": "ocean", "glassTint": 0.3, "gone": true})");
        Preferences prefs(path);
        QSignalSpy changed(&prefs, &Preferences::valueChanged);

        // Compared with the first content, glassTint changed, gone vanished and toggleShortcut
        // appeared, while themeID kept its value. Exactly those three keys must be announced, once
        // each, and sorting removes any dependence on emission order.
        writeFile(path, R"({"themeID": "ocean", "glassTint": 0.5, "toggleShortcut": ""})");
        prefs.reload();
        QStringList keys;
        for (const QList<QVariant> &arguments : std::as_const(changed))
            keys.append(arguments.first().toString());
        keys.sort();
        QCOMPARE(keys, (QStringList{QStringLiteral("glassTint"), QStringLiteral("gone"), QStringLiteral("toggleShortcut")}));
        QCOMPARE(prefs.number(QStringLiteral("glassTint")), 0.5);
        QVERIFY(!prefs.contains(QStringLiteral("gone")));

        // A file that cannot be read now keeps what was read before.
        changed.clear();
        writeFile(path, "{ not json");
        prefs.reload();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(prefs.string(QStringLiteral("themeID")), QStringLiteral("ocean"));
    }

    void watcherFollowsAnotherWriter()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("tavelin/preferences.json"));
        Preferences prefs(path);
        // The watcher is created before the file or even its tavelin folder exists, and must still
        // notice later writes.
        PreferencesWatcher watcher(&prefs);
        QSignalSpy changed(&prefs, &Preferences::valueChanged);

        // Another program writes the file twice, replacing it atomically as tavelinctl does.
        Preferences other(path);
        QVERIFY(other.setString(QStringLiteral("toggleShortcut"), QStringLiteral("Ctrl+Alt+T")));
        // QTRY_COMPARE runs the event loop until the value arrives or the timeout passes.
        QTRY_COMPARE(prefs.string(QStringLiteral("toggleShortcut")), QStringLiteral("Ctrl+Alt+T"));
        QVERIFY(other.setString(QStringLiteral("toggleShortcut"), QString()));
        QTRY_COMPARE(prefs.string(QStringLiteral("toggleShortcut")), QString());
        // At least two, not exactly two, so extra notifications of one write do not fail the test.
        QVERIFY(changed.count() >= 2);
    }

    void catalogParsesTypedText_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // Numbers must be finite, yes is not a boolean, and lists may be JSON arrays of strings or
        // comma-separated names, with empty text giving an empty list.
        QTest::newRow("number") << "glassTint" << "0.45" << true;
        QTest::newRow("integer as number") << "glassTint" << "1" << true;
        QTest::newRow("word as number") << "glassTint" << "strong" << false;
        QTest::newRow("infinite number") << "glassTint" << "inf" << false;
        QTest::newRow("boolean") << "ambientMotion" << "false" << true;
        QTest::newRow("yes as boolean") << "ambientMotion" << "yes" << false;
        QTest::newRow("json list") << "enabledModules" << R"(["Music","Bar"])" << true;
        QTest::newRow("comma list") << "enabledModules" << "Music, Bar" << true;
        QTest::newRow("empty list") << "enabledModules" << "" << true;
        QTest::newRow("list of numbers") << "enabledModules" << "[1, 2]" << false;
        QTest::newRow("string") << "themeID" << "ocean" << true;
    }

    void catalogParsesTypedText()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const PreferenceDefinition *definition = PreferenceCatalog::find(key);
        QVERIFY(definition);
        const std::optional<QJsonValue> value = definition->parse(text);
        QCOMPARE(value.has_value(), valid);
        // Whatever parse produces must also pass the definition's own accepts check, keeping the
        // two consistent for every row.
        if (value)
            QVERIFY(definition->accepts(*value));
    }
};

TAVELIN_TEST_GUILESS_MAIN(PreferencesTest)
#include "tst_preferences.moc"
