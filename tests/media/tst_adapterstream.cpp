/*
 * Tests AdapterStream and AdapterCommands by running /usr/bin/perl with a one-line program, so
 * each case decides exactly what the child writes, how fast, and how it exits. The line cases
 * check that lineRead delivers each non-empty line without its LF or CRLF, including a last line
 * with no terminator. They also check that bytes arrive unchanged and that lines written in pieces
 * are joined. A 4 MB line must arrive while a 5 ms timer keeps firing. stop() must end the stream
 * without ended, a missing program must emit launchFailed with a message, and AdapterCommands must
 * count sends down to zero and report refused for each nonzero or killed exit.
 */
#include "TestMain.h"
#include "media/AdapterCommands.h"
#include "media/AdapterStream.h"

#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using Tavelin::AdapterCommands;
using Tavelin::AdapterStream;


// Generous: helper processes start slowly on a busy machine; passing tests never wait this long.
constexpr int SlowProcessTimeout = 15000;
namespace {

// A child that prints what the Perl program prints, then exits with the given status.
QStringList perl(const QString &program)
{
    // The -e option makes perl run the given text itself as its program, so no script file is
    // needed.
    return {QStringLiteral("-e"), program};
}

} // namespace

class AdapterStreamTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lines_data();
    void lines();
    void hugeLineDoesNotBlockTheEventLoop();
    void stopIsSilent();
    void launchFailure();
    void commandExitStatus_data();
    void commandExitStatus();
};

void AdapterStreamTest::lines_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArrayList>("expected");
    QTest::newRow("lines") << QStringLiteral(R"(print "one\ntwo\n")") << QByteArrayList{"one", "two"};
    QTest::newRow("CRLF") << QStringLiteral(R"(print "one\r\ntwo\r\n")") << QByteArrayList{"one", "two"};
    // Empty lines emit nothing, including ones before the first line of text.
    QTest::newRow("empty lines skipped") << QStringLiteral(R"(print "\n\none\n\n")") << QByteArrayList{"one"};
    QTest::newRow("last line without terminator") << QStringLiteral(R"(print "one\ntwo")") << QByteArrayList{"one", "two"};
    // A raw NUL and bytes that are not UTF-8 come through as bytes, so lines are never decoded as
    // text on the way.
    QTest::newRow("bytes as sent") << QStringLiteral(R"(print "\xff\x00\xfe\n")") << QByteArrayList{QByteArray("\xff\x00\xfe", 3)};
    // $| = 1 turns off perl's output buffering, and select with three undef handles sleeps 0.05 s,
    // so "one" and "two" reach the reader split across separate writes.
    QTest::newRow("in pieces") << QStringLiteral(R"($| = 1; print "on"; select(undef, undef, undef, 0.05); print "e\ntw"; select(undef, undef, undef, 0.05); print "o\n")")
                               << QByteArrayList{"one", "two"};
    // With no output at all, the stream still starts once and ends, and no line is emitted.
    QTest::newRow("nothing") << QStringLiteral("exit 2") << QByteArrayList{};
}

void AdapterStreamTest::lines()
{
    QFETCH(QString, program);
    QFETCH(QByteArrayList, expected);
    AdapterStream stream;
    QByteArrayList lines;
    // Lines are collected through a plain connection, so the test compares the exact byte arrays
    // in the order they arrived.
    connect(&stream, &AdapterStream::lineRead, this, [&](const QByteArray &line) { lines.append(line); });
    QSignalSpy started(&stream, &AdapterStream::started);
    QSignalSpy ended(&stream, &AdapterStream::ended);
    // isRunning() is checked straight after start(), before any event loop has run.
    stream.start(QStringLiteral("/usr/bin/perl"), perl(program));
    QVERIFY(stream.isRunning());
    // By the time ended fires, every line must have been delivered, including an unterminated last
    // one.
    QVERIFY(ended.wait(SlowProcessTimeout));
    QCOMPARE(started.count(), 1);
    QCOMPARE(lines, expected);
    QVERIFY(!stream.isRunning());
}

void AdapterStreamTest::hugeLineDoesNotBlockTheEventLoop()
{
    AdapterStream stream;
    QByteArrayList lines;
    connect(&stream, &AdapterStream::lineRead, this, [&](const QByteArray &line) { lines.append(line); });
    // ticks counts 5 ms timer firings during the read; if reading the long line held the event
    // loop, few or none would happen.
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(5);
    QSignalSpy ended(&stream, &AdapterStream::ended);
    // 4 MB in one line, written slowly enough that the reader sees many pieces.
    stream.start(QStringLiteral("/usr/bin/perl"),
                 perl(QStringLiteral(R"($| = 1; for (1..40) { print "x" x 100000; select(undef, undef, undef, 0.005) } print "\nend\n")")));
    // Forty writes of 100000 bytes make one line of exactly 4000000 bytes, followed by "end". The
    // 5 ms pauses add up to about 0.2 s, so more than 10 ticks shows the loop kept turning.
    QVERIFY(ended.wait(10000));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first().size(), 4'000'000);
    QCOMPARE(lines.last(), QByteArray("end"));
    QVERIFY(ticks > 10);
}

void AdapterStreamTest::stopIsSilent()
{
    AdapterStream stream;
    QSignalSpy ended(&stream, &AdapterStream::ended);
    QSignalSpy lines(&stream, &AdapterStream::lineRead);
    // The child prints one line and then sleeps 30 s, so it is still alive when stop() is called.
    stream.start(QStringLiteral("/usr/bin/perl"), perl(QStringLiteral(R"($| = 1; print "one\n"; sleep 30)")));
    // Waiting for that first line shows the child has started and is connected before it is
    // stopped.
    QVERIFY(lines.wait(SlowProcessTimeout));
    // findChild finds the QProcess the stream owns as a QObject child. The QPointer becomes null
    // once that process is deleted.
    const QPointer<QProcess> child = stream.findChild<QProcess *>();
    QVERIFY(child);
    stream.stop();
    QVERIFY(!stream.isRunning());
    // The child is deleted once its end has been handled, after anything that end would set off.
    QTRY_VERIFY_WITH_TIMEOUT(child.isNull(), SlowProcessTimeout);
    // A stop the caller asked for must not emit ended, even after the child is gone.
    QCOMPARE(ended.count(), 0);
}

void AdapterStreamTest::launchFailure()
{
    AdapterStream stream;
    QSignalSpy failed(&stream, &AdapterStream::launchFailed);
    // Starting a program that does not exist must emit launchFailed with a non-empty message and
    // must not leave the stream running.
    stream.start(QStringLiteral("/nonexistent/perl"), {});
    QVERIFY(failed.wait(SlowProcessTimeout));
    QVERIFY(!failed.first().first().toString().isEmpty());
    QVERIFY(!stream.isRunning());

    AdapterCommands commands;
    QSignalSpy commandFailed(&commands, &AdapterCommands::launchFailed);
    // AdapterCommands reports the same failure through its own signal and does not count the
    // failed send as running.
    commands.send(QStringLiteral("/nonexistent/perl"), {});
    QVERIFY(commandFailed.wait(SlowProcessTimeout));
    QCOMPARE(commands.runningCount(), 0);
}

void AdapterStreamTest::commandExitStatus_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("refused");
    QTest::newRow("accepted") << QStringLiteral("exit 0") << false;
    QTest::newRow("exit 1") << QStringLiteral("exit 1") << true;
    // kill 'KILL', $$ makes perl send SIGKILL to itself. This is a crash rather than an exit
    // status, and it must also count as refused.
    QTest::newRow("killed") << QStringLiteral("kill 'KILL', $$") << true;
}

void AdapterStreamTest::commandExitStatus()
{
    QFETCH(QString, program);
    QFETCH(bool, refused);
    AdapterCommands commands;
    QSignalSpy refusals(&commands, &AdapterCommands::refused);
    // Two sends run at once, so runningCount is 2 right after the calls and falls to 0 as both
    // exit. Each refused exit is reported once, giving 2 refusals or none.
    commands.send(QStringLiteral("/usr/bin/perl"), perl(program));
    commands.send(QStringLiteral("/usr/bin/perl"), perl(program));
    QCOMPARE(commands.runningCount(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(commands.runningCount(), 0, SlowProcessTimeout);
    QCOMPARE(refusals.count(), refused ? 2 : 0);
}

TAVELIN_TEST_GUILESS_MAIN(AdapterStreamTest)
#include "tst_adapterstream.moc"
