#include "platform/Preferences.h"

#include "platform/BoundedFile.h"
#include "platform/WriterLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstdio>
#include <utility>

namespace Tavelin {

namespace {

// A preferences file is a few hundred bytes; anything far larger is not ours to parse.
constexpr qint64 MaximumFileSize = 4 * 1024 * 1024;

} // namespace

Preferences::Preferences(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_path(filePath)
{
    const Loaded loaded = load(filePath);
    m_document = loaded.document;
    m_unreadable = loaded.state == FileState::Unreadable;
}

QString Preferences::defaultPath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + QStringLiteral("/tavelin/preferences.json");
}

Preferences::Loaded Preferences::load(const QString &path)
{
    // A FIFO or a device in the file's place must neither hang nor feed an endless read.
    const BoundedFile::Result read = BoundedFile::read(path, MaximumFileSize);
    if (const auto *failure = std::get_if<BoundedFile::Failure>(&read))
        return {*failure == BoundedFile::Failure::Missing ? FileState::Missing : FileState::Unreadable, {}};
    std::optional<PreferenceDocument> document = PreferenceDocument::parse(std::get<QByteArray>(read));
    if (!document)
        return {FileState::Unreadable, {}};
    return {FileState::Readable, std::move(*document)};
}

bool Preferences::contains(const QString &key) const
{
    return m_document.values().contains(key);
}

QJsonValue Preferences::value(const QString &key) const
{
    return m_document.values().value(key);
}

std::optional<QString> Preferences::string(const QString &key) const
{
    const QJsonValue stored = m_document.values().value(key);
    if (!stored.isString())
        return std::nullopt;
    return stored.toString();
}

std::optional<double> Preferences::number(const QString &key) const
{
    const QJsonValue stored = m_document.values().value(key);
    if (!stored.isDouble())
        return std::nullopt;
    return stored.toDouble();
}

std::optional<bool> Preferences::boolean(const QString &key) const
{
    const QJsonValue stored = m_document.values().value(key);
    if (!stored.isBool())
        return std::nullopt;
    return stored.toBool();
}

std::optional<QStringList> Preferences::stringList(const QString &key) const
{
    const QJsonValue stored = m_document.values().value(key);
    if (!stored.isArray())
        return std::nullopt;
    QStringList list;
    const QJsonArray array = stored.toArray();
    list.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isString())
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

bool Preferences::setValue(const QString &key, const QJsonValue &value)
{
    QStringList changedElsewhere;
    const bool written = write(key, value, changedElsewhere);
    // Announced once the file is written and its lock let go: a receiver may write again.
    for (const QString &other : std::as_const(changedElsewhere)) {
        if (other != key)
            Q_EMIT valueChanged(other);
    }
    Q_EMIT valueChanged(key);
    return written;
}

bool Preferences::setString(const QString &key, const QString &value)
{
    return setValue(key, value);
}

bool Preferences::setNumber(const QString &key, double value)
{
    return setValue(key, value);
}

bool Preferences::setBoolean(const QString &key, bool value)
{
    return setValue(key, value);
}

bool Preferences::setStringList(const QString &key, const QStringList &value)
{
    return setValue(key, QJsonArray::fromStringList(value));
}

void Preferences::reload()
{
    Loaded current = load(m_path);
    if (current.state == FileState::Unreadable)
        return;
    const QJsonObject previous = m_document.values();
    m_document = std::move(current.document);
    m_unreadable = false;
    for (const QString &key : changedKeys(previous, m_document.values()))
        Q_EMIT valueChanged(key);
}

QStringList Preferences::changedKeys(const QJsonObject &before, const QJsonObject &after)
{
    QStringList keys = before.keys() + after.keys();
    keys.removeDuplicates();
    QStringList changed;
    for (const QString &key : std::as_const(keys)) {
        if (before.value(key) != after.value(key))
            changed.append(key);
    }
    return changed;
}

QString Preferences::unreadableCopyPath() const
{
    return m_movedAsideTo.isEmpty() ? freeAsidePath() : m_movedAsideTo;
}

QString Preferences::freeAsidePath() const
{
    QString aside = m_path + QStringLiteral(".unreadable");
    // A link counts as taken even when it points nowhere.
    for (int n = 2; QFileInfo(aside).exists() || QFileInfo(aside).isSymLink(); ++n)
        aside = m_path + QStringLiteral(".unreadable-%1").arg(n);
    return aside;
}

bool Preferences::moveUnreadableAside()
{
    const QString aside = freeAsidePath();
    // The file itself, a link or a FIFO moves as it is: QFile::rename could fall back to
    // copying its content, which a FIFO or a device never ends.
    if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(aside).constData()) != 0)
        return false;
    m_movedAsideTo = aside;
    return true;
}

bool Preferences::write(const QString &key, const QJsonValue &value, QStringList &changedElsewhere)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Another writer (tavelinctl, the app, an editor's helper) may change other keys at the
    // same time: writers take turns, and each replaces only its own key in what is on disk.
    const WriterLock lock(WriterLock::pathFor(m_path));
    const Loaded current = load(m_path);
    if (current.state == FileState::Readable) {
        changedElsewhere = changedKeys(m_document.values(), current.document.values());
        m_document = current.document;
    }
    m_document.insert(key, value);
    if (current.state == FileState::Unreadable && !moveUnreadableAside())
        return false;

    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(m_document.encoded());
    return file.commit();
}

} // namespace Tavelin
