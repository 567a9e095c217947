// The key file reader of desktop entries and icon theme indexes, and the readers of what a
// process leaves in /proc (its sandbox's info file, its cgroup, its environment).
#include "FuzzInput.h"
#include "platform/linux/DesktopEntryFile.h"
#include "platform/linux/DesktopProcessApplications.h"

using namespace Tavelin;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const DesktopEntryFile entry = DesktopEntryFile::parse(bytes);
    for (const QString &item : entry.list(QStringLiteral("Desktop Entry"), QStringLiteral("Categories"), QLatin1Char(';')))
        Fuzz::require(!item.isEmpty() && item == item.trimmed());
    (void)entry.value(QStringLiteral("Icon Theme"), QStringLiteral("Directories"));

    for (const std::optional<QString> &id : {DesktopProcessApplications::idFromFlatpakInfo(bytes),
                                             DesktopProcessApplications::idFromCgroup(bytes),
                                             DesktopProcessApplications::idFromEnvironment(bytes, 321)})
        Fuzz::require(!id || !id->isEmpty());
    return 0;
}
