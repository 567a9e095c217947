// The status item's icon: a themed name panels recolour, and pixels that suit the panel.
#include "TestMain.h"
#include "platform/linux/TrayStatusBar.h"
#include "ui/kit/StatusIconEngine.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPalette>
#include <QTest>

using namespace Tavelin;

namespace {

// The colour of the symbol's most opaque pixel.
QColor inkOf(const QIcon &icon)
{
    const QImage image = icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    QRgb ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > qAlpha(ink))
                ink = image.pixel(x, y);
        }
    }
    return QColor::fromRgba(ink);
}

} // namespace

class TrayIconTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemHasAThemedIconNameAndPixels()
    {
        TrayStatusItem item(-1, nullptr);
        item.setIcon(StatusIconEngine::icon(QStringLiteral("rectangle.topthird.inset.filled")), QStringLiteral("Tavelin"));
        const QIcon icon = item.trayIcon()->icon();
        QCOMPARE(icon.name(), QStringLiteral("org.tavelin.app-symbolic"));
        // Hosts that take pixels get the symbol, at every size they ask for.
        QVERIFY(!icon.availableSizes().isEmpty());
        QVERIFY(qAlpha(inkOf(icon).rgba()) > 200);
    }

    void pixelsSuitThePanel()
    {
        // Dark on a light panel, light on a dark one, following the desktop's palette.
        QVERIFY(qGray(StatusIconEngine::symbolColor(true).rgb()) < 80);
        QVERIFY(qGray(StatusIconEngine::symbolColor(false).rgb()) > 200);
        TrayStatusItem item(-1, nullptr);
        item.setIcon(StatusIconEngine::icon(QStringLiteral("rectangle.topthird.inset.filled")), QStringLiteral("Tavelin"));
        QPalette palette = QGuiApplication::palette();
        palette.setColor(QPalette::Window, QColor(0xf6, 0xf5, 0xf4));
        QGuiApplication::setPalette(palette);
        QApplication::processEvents();
        QVERIFY(StatusIconEngine::panelIsLight());
        QVERIFY(qGray(inkOf(item.trayIcon()->icon()).rgb()) < 100);
        palette.setColor(QPalette::Window, QColor(0x24, 0x24, 0x24));
        QGuiApplication::setPalette(palette);
        QApplication::processEvents();
        QVERIFY(!StatusIconEngine::panelIsLight());
        QVERIFY(qGray(inkOf(item.trayIcon()->icon()).rgb()) > 200);
    }

    void symbolicIconIsInstalledWithTheApp()
    {
        const QString icon = qEnvironmentVariable("TAVELIN_BUILD_DIR")
            + QStringLiteral("/share/icons/hicolor/symbolic/apps/org.tavelin.app-symbolic.svg");
        QVERIFY2(QFile::exists(icon), qPrintable(icon));
    }
};

TAVELIN_TEST_MAIN(TrayIconTest)
#include "tst_trayicon.moc"
