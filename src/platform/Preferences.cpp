#include "platform/Preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

namespace Tavelin {

namespace {

// A preferences file is a few hundred bytes; anything far larger is not ours to parse.
constexpr qint64 MaximumFileSize = 4 * 1024 * 1024;

} // namespace

Preferences::Preferences(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_path(filePath)
    , m_values(load(filePath).object)
{
}

QString Preferences::defaultPath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + QStringLiteral("/tavelin/preferences.json");
}

Preferences::Loaded Preferences::load(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaximumFileSize)
        return {FileState::Unreadable, {}};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {FileState::Unreadable, {}};
    return {FileState::Readable, document.object()};
}

bool Preferences::contains(const QString &key) const
{
    return m_values.contains(key);
}

QJsonValue Preferences::value(const QString &key) const
{
    return m_values.value(key);
}

std::optional<QString> Preferences::string(const QString &key) const
{
    const QJsonValue stored = m_values.value(key);
    if (!stored.isString())
        return std::nullopt;
    return stored.toString();
}

std::optional<double> Preferences::number(const QString &key) const
{
    const QJsonValue stored = m_values.value(key);
    if (!stored.isDouble())
        return std::nullopt;
    return stored.toDouble();
}

std::optional<bool> Preferences::boolean(const QString &key) const
{
    const QJsonValue stored = m_values.value(key);
    if (!stored.isBool())
        return std::nullopt;
    return stored.toBool();
}

std::optional<QStringList> Preferences::stringList(const QString &key) const
{
    const QJsonValue stored = m_values.value(key);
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
    const bool written = write(key, value);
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

bool Preferences::moveUnreadableAside()
{
    QString aside = m_path + QStringLiteral(".unreadable");
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = m_path + QStringLiteral(".unreadable-%1").arg(n);
    return QFile::rename(m_path, aside);
}

bool Preferences::write(const QString &key, const QJsonValue &value)
{
    // Another writer (tavelinctl, a second instance) may have changed other keys since we
    // loaded: only this key is ours to replace in what is on disk now.
    const Loaded current = load(m_path);
    if (current.state == FileState::Readable)
        m_values = current.object;
    m_values.insert(key, value);
    if (current.state == FileState::Unreadable && !moveUnreadableAside())
        return false;

    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(m_values).toJson(QJsonDocument::Indented));
    return file.commit();
}

} // namespace Tavelin
