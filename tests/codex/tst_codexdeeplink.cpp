#include "TestMain.h"
#include "codex/CodexDeepLink.h"

#include <QTest>

using namespace Tavelin;

class TestCodexDeepLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void threadIdIsOneSegment_data();
    void threadIdIsOneSegment();
    void idsThatNameNoChat_data();
    void idsThatNameNoChat();
};

void TestCodexDeepLink::threadIdIsOneSegment_data()
{
    QTest::addColumn<QString>("threadID");
    QTest::addColumn<QString>("link");

    QTest::newRow("uuid") << QStringLiteral("0199a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b")
                          << QStringLiteral("codex://threads/0199a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b");
    // Slashes are encoded, so the dot segments cannot climb out of threads.
    QTest::newRow("slash and dot segments") << QStringLiteral("../../settings")
                                            << QStringLiteral("codex://threads/..%2F..%2Fsettings");
    QTest::newRow("query and fragment") << QStringLiteral("t?open=1#top")
                                        << QStringLiteral("codex://threads/t%3Fopen=1%23top");
    // A literal percent is encoded too, so an id that looks already encoded stays literal.
    QTest::newRow("spaces and percent") << QStringLiteral("a b%2Fc") << QStringLiteral("codex://threads/a%20b%252Fc");
    QTest::newRow("backslash and brackets") << QStringLiteral("a\\b[c]")
                                            << QStringLiteral("codex://threads/a%5Cb%5Bc%5D");
    // Characters a path segment allows are kept as they are.
    QTest::newRow("segment punctuation kept") << QStringLiteral("a:b@c;d=e") << QStringLiteral("codex://threads/a:b@c;d=e");
    QTest::newRow("non-ascii and replaced bytes") << QStringLiteral("caf\u00e9\ufffd")
                                                  << QStringLiteral("codex://threads/caf%C3%A9%EF%BF%BD");
    QTest::newRow("control characters") << QStringLiteral("a\nb\tc") << QStringLiteral("codex://threads/a%0Ab%09c");
}

void TestCodexDeepLink::threadIdIsOneSegment()
{
    QFETCH(QString, threadID);
    QFETCH(QString, link);

    const std::optional<QUrl> url = CodexDeepLink::thread(threadID);
    QVERIFY(url);
    QCOMPARE(url->toString(QUrl::FullyEncoded), link);
    QCOMPARE(url->scheme(), QStringLiteral("codex"));
    QCOMPARE(url->host(), QStringLiteral("threads"));
    // Decoded, the path is one slash followed by the id, and nothing else.
    QCOMPARE(url->path(QUrl::FullyDecoded), QLatin1Char('/') + threadID);
    QVERIFY(!url->hasQuery());
    QVERIFY(!url->hasFragment());

    // What the receiving app parses back is the same single thread.
    const QUrl reparsed(link, QUrl::StrictMode);
    // Normalising dot segments changes nothing, so none remain in the link.
    QCOMPARE(reparsed.adjusted(QUrl::NormalizePathSegments), reparsed);
    QCOMPARE(reparsed.path(QUrl::FullyDecoded), QLatin1Char('/') + threadID);
}

void TestCodexDeepLink::idsThatNameNoChat_data()
{
    QTest::addColumn<QString>("threadID");

    // Empty, "." and ".." are ids whose one segment would leave no chat to name.
    QTest::newRow("empty") << QString();
    QTest::newRow("dot") << QStringLiteral(".");
    QTest::newRow("dot dot") << QStringLiteral("..");
}

void TestCodexDeepLink::idsThatNameNoChat()
{
    QFETCH(QString, threadID);
    QCOMPARE(CodexDeepLink::thread(threadID), std::nullopt);
}

TAVELIN_TEST_GUILESS_MAIN(TestCodexDeepLink)
#include "tst_codexdeeplink.moc"
