// A small application for the accessibility tests: a frameless strip at the top left of
// the screen (or at x N with --x=N first) holding push buttons. It prints "ready" once shown, one line per button with
// its global frame ("button NAME x y width height"), and "pressed NAME" when one is clicked.
#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Strip"));
    QTextStream out(stdout);

    QWidget strip(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    strip.setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QHBoxLayout(&strip);
    layout->setContentsMargins(6, 3, 6, 3);
    QList<QPushButton *> buttons;
    QStringList names = app.arguments().mid(1);
    int x = 0;
    if (!names.isEmpty() && names.first().startsWith(QLatin1String("--x=")))
        x = names.takeFirst().mid(4).toInt();
    if (names.isEmpty())
        names = QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")};
    for (const QString &name : names) {
        auto *button = new QPushButton(name, &strip);
        button->setFixedSize(60, 24);
        QObject::connect(button, &QPushButton::clicked, &strip, [&out, name] {
            out << "pressed " << name << Qt::endl;
        });
        layout->addWidget(button);
        buttons.append(button);
    }
    strip.setGeometry(x, 0, 80 * names.size(), 30);
    strip.show();

    QTimer::singleShot(300, &strip, [&] {
        for (QPushButton *button : std::as_const(buttons)) {
            const QPoint origin = button->mapToGlobal(QPoint(0, 0));
            out << "button " << button->text() << ' ' << origin.x() << ' ' << origin.y() << ' ' << button->width() << ' '
                << button->height() << '\n';
        }
        out << "ready" << Qt::endl;
    });
    return app.exec();
}
