// The tray host of the test session: a fake StatusNotifierWatcher on the session bus.
#include "StatusNotifierWatcher.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Tavelin::Testing::StatusNotifierWatcher watcher;
    if (!watcher.publish())
        return 1;
    return app.exec();
}
