// A file manager's window for the desktop tests, reduced to one file to drag.
//
//   drag-source-app FILE
//
// Shows a small window titled "Drag source"; pressing in it and moving the pointer past the
// drag distance drags FILE as a file URL (text/uri-list), as a file manager does. Prints
// "ready" once the window is shown and, when a drag ends, "dropped copy" (or move, link) if
// a target took it, "dropped nothing" if none did.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

class DragSource final : public QWidget
{
public:
    explicit DragSource(const QUrl &file)
        : m_file(file)
    {
        setWindowTitle(QStringLiteral("Drag source"));
        setFixedSize(160, 120);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { m_pressedAt = event->position().toPoint(); }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton)
            || (event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
            return;
        auto *data = new QMimeData;
        data->setUrls({m_file});
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
        QTextStream(stdout) << "dropped " << actionName(action) << Qt::endl;
    }

private:
    static QString actionName(Qt::DropAction action)
    {
        switch (action) {
        case Qt::CopyAction:
            return QStringLiteral("copy");
        case Qt::MoveAction:
            return QStringLiteral("move");
        case Qt::LinkAction:
            return QStringLiteral("link");
        default:
            return QStringLiteral("nothing");
        }
    }

    QUrl m_file;
    QPoint m_pressedAt;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        QTextStream(stderr) << "usage: drag-source-app FILE" << Qt::endl;
        return 2;
    }
    DragSource window(QUrl::fromLocalFile(app.arguments().at(1)));
    window.move(200, 400);
    window.show();
    QTimer::singleShot(300, &window, [] { QTextStream(stdout) << "ready" << Qt::endl; });
    return app.exec();
}
