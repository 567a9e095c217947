/*
 * Drives RequestedSetting<int> through scripted steps from a data table and checks which values it
 * sent and which value it shows at the end. The test function replays each row's comma-separated
 * steps in order. It keeps the player's last report in a local optional that both the answer steps
 * and the final shown() call read, so a report only takes effect through that variable.
 */
#include "TestMain.h"
#include "media/RequestedSetting.h"

#include <QTest>

using Tavelin::RequestedSetting;

namespace {
// Stands for "the player reports no such setting" in the table.
constexpr int None = -1;
}

class RequestedSettingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsRequestsAnswersAndReports_data();
    void followsRequestsAnswersAndReports();
};

void RequestedSettingTest::followsRequestsAnswersAndReports_data()
{
    // Steps, one after another: "ask V" (the user asks for V), "report V" (the player reports V; None: no such
    // setting), "answer" and "refuse" (the player answers the request sent last).
    QTest::addColumn<QString>("steps");
    // Every value the setting handed to its send callback, in order.
    QTest::addColumn<QList<int>>("sent");
    // What shown(reported) gives at the end, with None when it gives nothing.
    QTest::addColumn<int>("shown");

    QTest::newRow("shown at once") << QStringLiteral("ask 1") << QList<int>{1} << 1;
    QTest::newRow("a second ask waits for the answer to the first")
        << QStringLiteral("ask 1, ask 0") << QList<int>{1} << 0;
    QTest::newRow("then goes, and the player ends on it")
        << QStringLiteral("ask 1, ask 0, answer, report 1, answer, report 0") << QList<int>{1, 0} << 0;
    QTest::newRow("only the latest of those asked meanwhile goes")
        << QStringLiteral("ask 1, ask 2, ask 3, answer") << QList<int>{1, 3} << 3;
    QTest::newRow("a report while the request is on its way does not undo it")
        << QStringLiteral("ask 1, report 0") << QList<int>{1} << 1;
    QTest::newRow("answered before the report: the request holds until the report")
        << QStringLiteral("ask 1, answer") << QList<int>{1} << 1;
    QTest::newRow("the report after the answer decides")
        << QStringLiteral("ask 1, answer, report 2") << QList<int>{1} << 2;
    QTest::newRow("a refusal shows the report and drops what waited")
        << QStringLiteral("ask 1, ask 2, refuse") << QList<int>{1} << 0;
    QTest::newRow("asks after a refusal go at once") << QStringLiteral("ask 1, refuse, ask 2") << QList<int>{1, 2} << 2;
    QTest::newRow("a player without the setting shows none")
        << QStringLiteral("report -1, ask 1") << QList<int>{1} << None;
}

void RequestedSettingTest::followsRequestsAnswersAndReports()
{
    QFETCH(QString, steps);
    QFETCH(QList<int>, sent);
    QFETCH(int, shown);

    QList<int> requests;
    // The callback records each sent value in place of a real player.
    RequestedSetting<int> setting([&requests](const int &value) { requests.append(value); });
    // Starting at 0 makes rows without a report step act as if the player last reported 0.
    std::optional<int> reported = 0;
    for (const QString &step : steps.split(QStringLiteral(", "))) {
        const QString verb = step.section(QLatin1Char(' '), 0, 0);
        // For answer and refuse the second section is empty and toInt gives 0; only ask and report
        // read value.
        const int value = step.section(QLatin1Char(' '), 1).toInt();
        if (verb == QLatin1String("ask")) {
            setting.request(value);
        } else if (verb == QLatin1String("report")) {
            // The value is stored before reported() is called, because reported() takes none and
            // later answered and shown calls read this variable.
            reported = value == None ? std::nullopt : std::optional(value);
            setting.reported();
        } else {
            // Any verb other than ask or report is a reply, and a reply with nothing in flight
            // fails the row before answered is reached.
            QVERIFY2(setting.inFlight(), qPrintable(step + QLatin1String(" without a request on its way")));
            // True only for answer, so refuse passes false.
            setting.answered(verb == QLatin1String("answer"), reported);
        }
    }
    QCOMPARE(requests, sent);
    QCOMPARE(setting.shown(reported).value_or(None), shown);
}

TAVELIN_TEST_GUILESS_MAIN(RequestedSettingTest)
#include "tst_requestedsetting.moc"
