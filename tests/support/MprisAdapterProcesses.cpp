#include "MprisAdapterProcesses.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace Tavelin::Testing {

QList<qint64> mprisAdapterChildren()
{
    // The kernel keeps only the first 15 bytes of a command name.
    const QByteArray name("MediaRemoteAdap");
    QList<qint64> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ..."; comm may hold spaces and parentheses.
        const QByteArray text = stat.readAll();
        const qsizetype open = text.indexOf('(');
        const qsizetype close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (open < 0 || fields.size() < 2 || fields.at(1).toLongLong() != getpid())
            continue;
        if (text.mid(open + 1, close - open - 1) == name)
            pids.append(entry.toLongLong());
    }
    return pids;
}

} // namespace Tavelin::Testing
