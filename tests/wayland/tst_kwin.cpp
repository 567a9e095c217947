// The native bar on headless KWin, under a top panel that reserves space; the pointer comes
// through KWin's fake input, which reports absolute motion only, and screenshots through KWin's
// screenshot interface.
#include "NativePanelTest.h"
#include "TestMain.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace Tavelin::Testing;

namespace {

constexpr int PanelHeight = 28;
const QColor PanelColor(0x20, 0x20, 0x20);

} // namespace

class KWinTest : public NativePanelTest
{
    Q_OBJECT

protected:
    bool inSession() const override { return !qEnvironmentVariableIsEmpty("TAVELIN_KWIN_PID"); }

    bool prepareDesktop(WaylandDriver &driver) override
    {
        return driver.send("panel " + QByteArray::number(PanelHeight));
    }

    std::optional<QImage> screenshot() const override
    {
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0)
            return std::nullopt;
        QDBusMessage reply;
        {
            // The message holds a copy of the pipe's writing end until it is gone.
            QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.kde.KWin"), QStringLiteral("/org/kde/KWin/ScreenShot2"),
                                                               QStringLiteral("org.kde.KWin.ScreenShot2"), QStringLiteral("CaptureArea"));
            call << 0 << 0 << uint(OutputSize.width()) << uint(OutputSize.height()) << QVariantMap()
                 << QVariant::fromValue(QDBusUnixFileDescriptor(pipe[1]));
            ::close(pipe[1]);
            reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 10000);
        }
        // KWin writes the pixels after answering, and closes its end when done.
        QByteArray pixels;
        char buffer[65536];
        for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) != 0;) {
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                break;
            pixels.append(buffer, got);
        }
        ::close(pipe[0]);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        const QVariantMap meta = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
        const int width = meta.value(QStringLiteral("width")).toInt();
        const int height = meta.value(QStringLiteral("height")).toInt();
        const int stride = meta.value(QStringLiteral("stride")).toInt();
        const auto format = QImage::Format(meta.value(QStringLiteral("format")).toInt());
        if (width <= 0 || height <= 0 || pixels.size() < qsizetype(stride) * height)
            return std::nullopt;
        return QImage(reinterpret_cast<const uchar *>(pixels.constData()), width, height, stride, format)
            .convertToFormat(QImage::Format_RGB32);
    }

    std::optional<int> workspaceTop() const override
    {
        // The panel's rows, left of where the bar could be.
        const std::optional<QImage> image = screenshot();
        if (!image)
            return std::nullopt;
        int rows = 0;
        while (rows < image->height() && image->pixelColor(100, rows) == PanelColor)
            ++rows;
        return rows;
    }
};

TAVELIN_TEST_MAIN(KWinTest)
#include "tst_kwin.moc"
