#include "ShotOptions.h"
#include "ShotRenderer.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Tavelin;

class TestShot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesEveryOption();
    void rejectsBadArguments_data();
    void rejectsBadArguments();
    void pictureIsTheViewSizeTimesTheScale_data();
    void pictureIsTheViewSizeTimesTheScale();
    void commandLineWritesATransparentPng();
};

void TestShot::parsesEveryOption()
{
    QString error;
    const std::optional<ShotOptions> options = ShotOptions::parse(
        {QStringLiteral("compact-bar"), QStringLiteral("--out"), QStringLiteral("a.png"), QStringLiteral("--theme"),
         QStringLiteral("ember"), QStringLiteral("--light"), QStringLiteral("--style"), QStringLiteral("CD"),
         QStringLiteral("--phase"), QStringLiteral("7.5"), QStringLiteral("--playing"), QStringLiteral("--reduce-motion"),
         QStringLiteral("--reduce-transparency"), QStringLiteral("--tint"), QStringLiteral("0.6"),
         QStringLiteral("--artwork"), QStringLiteral("cover.jpg"), QStringLiteral("--camera-width"), QStringLiteral("200"),
         QStringLiteral("--height"), QStringLiteral("38"), QStringLiteral("--scale"), QStringLiteral("3"),
         QStringLiteral("--size"), QStringLiteral("300x200")},
        &error);
    QVERIFY2(options, qPrintable(error));
    QCOMPARE(options->view, ShotOptions::View::CompactBar);
    QCOMPARE(options->out, QStringLiteral("a.png"));
    QCOMPARE(options->theme, QStringLiteral("ember"));
    QVERIFY(!options->dark);
    QCOMPARE(options->style, QStringLiteral("CD"));
    QCOMPARE(options->phase, 7.5);
    QVERIFY(options->playing && options->reduceMotion && options->reduceTransparency);
    QCOMPARE(options->tint, 0.6);
    QCOMPARE(options->artwork, QStringLiteral("cover.jpg"));
    QCOMPARE(options->cameraWidth, 200.0);
    QCOMPARE(options->height, 38.0);
    QCOMPARE(options->scale, 3.0);
    QCOMPARE(*options->size, QSizeF(300, 200));
}

void TestShot::rejectsBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no view") << QStringList();
    QTest::newRow("unknown view") << QStringList{QStringLiteral("card"), QStringLiteral("--out"), QStringLiteral("a.png")};
    QTest::newRow("no output") << QStringList{QStringLiteral("glass")};
    QTest::newRow("missing value") << QStringList{QStringLiteral("glass"), QStringLiteral("--out")};
    QTest::newRow("not a number") << QStringList{QStringLiteral("glow"), QStringLiteral("--out"), QStringLiteral("a"),
                                                 QStringLiteral("--phase"), QStringLiteral("soon")};
    QTest::newRow("zero scale") << QStringList{QStringLiteral("glow"), QStringLiteral("--out"), QStringLiteral("a"),
                                               QStringLiteral("--scale"), QStringLiteral("0")};
    QTest::newRow("negative size") << QStringList{QStringLiteral("glow"), QStringLiteral("--out"), QStringLiteral("a"),
                                                  QStringLiteral("--size"), QStringLiteral("-4x10")};
}

void TestShot::rejectsBadArguments()
{
    QFETCH(QStringList, arguments);
    QString error;
    QVERIFY(!ShotOptions::parse(arguments, &error));
    QVERIFY(!error.isEmpty());
}

void TestShot::pictureIsTheViewSizeTimesTheScale_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QSize>("pixels");
    const QString out = QStringLiteral("x.png");
    QTest::newRow("glass") << QStringList{QStringLiteral("glass"), QStringLiteral("--out"), out} << QSize(620, 410);
    QTest::newRow("glow sized") << QStringList{QStringLiteral("glow"), QStringLiteral("--out"), out, QStringLiteral("--size"),
                                               QStringLiteral("100x40"), QStringLiteral("--scale"), QStringLiteral("2")}
                                << QSize(200, 80);
    QTest::newRow("music visual") << QStringList{QStringLiteral("music-visual"), QStringLiteral("--out"), out,
                                                 QStringLiteral("--scale"), QStringLiteral("2")}
                                  << QSize(360, 360);
    QTest::newRow("compact bar") << QStringList{QStringLiteral("compact-bar"), QStringLiteral("--out"), out,
                                                QStringLiteral("--camera-width"), QStringLiteral("200"),
                                                QStringLiteral("--height"), QStringLiteral("38"), QStringLiteral("--scale"),
                                                QStringLiteral("2")}
                                 << QSize(624, 76);
    QTest::newRow("bar without height") << QStringList{QStringLiteral("compact-bar"), QStringLiteral("--out"), out,
                                                       QStringLiteral("--height"), QStringLiteral("0")}
                                        << QSize();
}

void TestShot::pictureIsTheViewSizeTimesTheScale()
{
    QFETCH(QStringList, arguments);
    QFETCH(QSize, pixels);
    const std::optional<ShotOptions> options = ShotOptions::parse(arguments, nullptr);
    QVERIFY(options);
    const QImage image = ShotRenderer::render(*options);
    if (pixels.isValid())
        QCOMPARE(image.size(), pixels);
    else
        QVERIFY(image.isNull());
}

void TestShot::commandLineWritesATransparentPng()
{
    QTemporaryDir directory;
    const QString out = directory.filePath(QStringLiteral("cd.png"));
    QProcess shot;
    shot.start(qEnvironmentVariable("TAVELIN_BUILD_DIR") + QStringLiteral("/bin/tavelin-shot"),
               {QStringLiteral("music-visual"), QStringLiteral("--style"), QStringLiteral("CD"), QStringLiteral("--artwork"),
                directory.filePath(QStringLiteral("missing.jpg")), QStringLiteral("--scale"), QStringLiteral("2"),
                QStringLiteral("--out"), out});
    QVERIFY(shot.waitForFinished(30000));
    QCOMPARE(shot.exitCode(), 0);
    const QImage image(out);
    QCOMPARE(image.size(), QSize(360, 360));
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QVERIFY(qAlpha(image.pixel(180, 60)) > 200);

    // "--style" reaches the tool (Qt would otherwise take it): a disc has no tone arm pivot.
    const std::optional<ShotOptions> vinyl =
        ShotOptions::parse({QStringLiteral("music-visual"), QStringLiteral("--out"), out, QStringLiteral("--scale"),
                            QStringLiteral("2")},
                           nullptr);
    QVERIFY(image != ShotRenderer::render(*vinyl).convertToFormat(image.format()));

    shot.start(shot.program(), {QStringLiteral("glass"), QStringLiteral("--out"), out, QStringLiteral("--bogus"),
                                QStringLiteral("1")});
    QVERIFY(shot.waitForFinished(30000));
    QCOMPARE(shot.exitCode(), 2);
}

QTEST_MAIN(TestShot)
#include "tst_shot.moc"
