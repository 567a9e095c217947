#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

namespace Tavelin::Testing {

// A file manager on the test session's bus: org.freedesktop.FileManager1 on a connection of
// its own, as a real one is another process, noting every ShowItems call.
class FakeFileManager1 : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    FakeFileManager1();
    ~FakeFileManager1() override;

    // False when the name could not be taken (another file manager holds it).
    bool registered() const { return m_registered; }

    struct Call
    {
        QStringList uris;
        QString startupId;
    };
    QList<Call> calls;

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startupId);

Q_SIGNALS:
    void called();

private:
    QDBusConnection m_bus;
    bool m_registered = false;
};

} // namespace Tavelin::Testing
