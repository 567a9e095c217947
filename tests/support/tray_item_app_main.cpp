// A tray application for the desktop tests: one status icon with a tooltip and a menu.
//
//   tray-item-app [TITLE]
//
// Prints "ready" once the icon is shown, "activated" when the host activates it (a click or
// the StatusNotifierItem's Activate), "context" when the host asks for its menu
// (ContextMenu) and "menu" when Qt shows the menu itself.
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTextStream>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString title = app.arguments().value(1, QStringLiteral("Weather Tray"));
    // Qt names the StatusNotifierItem (its Id and Title) after the application.
    QApplication::setApplicationName(title);
    QApplication::setApplicationDisplayName(title);
    QApplication::setQuitOnLastWindowClosed(false);
    QTextStream out(stdout);

    QSystemTrayIcon icon;
    QPixmap image(22, 22);
    image.fill(QColor(0x30, 0x90, 0xe0));
    icon.setIcon(QIcon(image));
    icon.setToolTip(title);
    QMenu menu;
    menu.addAction(QStringLiteral("Forecast"));
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&out] { out << "menu" << Qt::endl; });
    icon.setContextMenu(&menu);
    QObject::connect(&icon, &QSystemTrayIcon::activated, &icon, [&out](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            out << "activated" << Qt::endl;
        else if (reason == QSystemTrayIcon::Context)
            out << "context" << Qt::endl;
    });
    icon.show();
    QTimer::singleShot(300, &icon, [&out] { out << "ready" << Qt::endl; });
    return app.exec();
}
