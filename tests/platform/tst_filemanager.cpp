// "Show in File Manager": the file manager's ShowItems on the test session's bus, or the
// item's folder where no file manager answers.
#include "FakeFileManager1.h"
#include "FakePlatform.h"
#include "TestMain.h"
#include "platform/linux/FreedesktopFileManager.h"

#include <QSignalSpy>
#include <QTest>

using namespace Tavelin;
using Tavelin::Testing::FakeFileManager1;
using Tavelin::Testing::FakeUrlOpener;

class TestFileManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheItemSelected_data();
    void showsTheItemSelected();
    void opensTheFolderWithoutAFileManager();
    void ignoresWhatIsNoFile();
};

// Each row pairs a local path with the exact URI the file manager is expected to receive.
void TestFileManager::showsTheItemSelected_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("uri");

    QTest::newRow("file") << QStringLiteral("/home/me/report.pdf") << QStringLiteral("file:///home/me/report.pdf");
    // Non-ASCII letters are sent as percent-encoded UTF-8, and spaces and "#" are percent-encoded
    // too, so the path survives as one URI.
    QTest::newRow("spaces, # and non-ASCII") << QStringLiteral("/home/me/Caf\u00e9 #2/notes v1.txt")
                                             << QStringLiteral("file:///home/me/Caf%C3%A9%20%232/notes%20v1.txt");
    // The file need not exist; its URI is sent all the same.
    QTest::newRow("a file that is gone") << QStringLiteral("/nowhere/gone.txt") << QStringLiteral("file:///nowhere/gone.txt");
}

void TestFileManager::showsTheItemSelected()
{
    QFETCH(QString, path);
    QFETCH(QString, uri);

    FakeFileManager1 fileManager;
    QVERIFY(fileManager.registered());
    FakeUrlOpener folders;
    // With no service name given, the manager calls the service that the fake has registered on
    // the test bus.
    FreedesktopFileManager manager(&folders);
    QSignalSpy revealed(&manager, &FreedesktopFileManager::revealed);

    manager.reveal(QUrl::fromLocalFile(path));
    // Revealing is asynchronous: the result arrives only with the revealed signal.
    QVERIFY(revealed.wait());
    // The second argument is true when the file manager took the call, and then no folder is
    // opened.
    QCOMPARE(revealed.first().at(1).toBool(), true);
    QCOMPARE(fileManager.calls.size(), 1);
    QCOMPARE(fileManager.calls.first().uris, QStringList{uri});
    QCOMPARE(fileManager.calls.first().startupId, QString());
    QVERIFY(folders.opened.isEmpty());
}

void TestFileManager::opensTheFolderWithoutAFileManager()
{
    FakeUrlOpener folders;
    // No one owns this service name, so the call fails and the parent folder is opened instead,
    // with false in the revealed signal.
    FreedesktopFileManager manager(&folders, QStringLiteral("org.tavelin.Test.NoFileManager"));
    QSignalSpy revealed(&manager, &FreedesktopFileManager::revealed);

    manager.reveal(QUrl::fromLocalFile(QStringLiteral("/home/me/Music/song.ogg")));
    QVERIFY(revealed.wait());
    QCOMPARE(revealed.first().at(1).toBool(), false);
    QCOMPARE(folders.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/me/Music"))});

    // A folder is shown in the folder that holds it.
    manager.reveal(QUrl::fromLocalFile(QStringLiteral("/home/me/Music/")));
    QVERIFY(revealed.wait());
    QCOMPARE(folders.opened.last(), QUrl::fromLocalFile(QStringLiteral("/home/me")));
}

void TestFileManager::ignoresWhatIsNoFile()
{
    FakeFileManager1 fileManager;
    FakeUrlOpener folders;
    FreedesktopFileManager manager(&folders);
    // A web address and an empty URL are dropped; the spy made afterwards, and the single recorded
    // call, show that nothing from them reaches the file manager.
    manager.reveal(QUrl(QStringLiteral("https://example.org/file.txt")));
    manager.reveal(QUrl());
    // A file revealed after them is the first thing the file manager hears of.
    QSignalSpy revealed(&manager, &FreedesktopFileManager::revealed);
    manager.reveal(QUrl::fromLocalFile(QStringLiteral("/home/me/notes.txt")));
    // QTRY_COMPARE keeps the event loop running until the asynchronous reply has been handled.
    QTRY_COMPARE(revealed.size(), 1);
    QCOMPARE(revealed.first().at(0).toUrl(), QUrl::fromLocalFile(QStringLiteral("/home/me/notes.txt")));
    QCOMPARE(fileManager.calls.size(), 1);
    QCOMPARE(fileManager.calls.first().uris, QStringList{QStringLiteral("file:///home/me/notes.txt")});
    QVERIFY(folders.opened.isEmpty());
}

TAVELIN_TEST_GUILESS_MAIN(TestFileManager)
#include "tst_filemanager.moc"
