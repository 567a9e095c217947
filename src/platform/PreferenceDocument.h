#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>

#include <optional>

namespace Tavelin {

// The preferences file's JSON object with the text of every value kept as it was read, so
// that storing one key writes every other value back byte for byte: a number too large for
// a double, or a value written by a newer version, survives unchanged.
class PreferenceDocument
{
public:
    // Nothing unless the bytes are one JSON object.
    static std::optional<PreferenceDocument> parse(const QByteArray &bytes);

    const QJsonObject &values() const { return m_values; }
    void insert(const QString &key, const QJsonValue &value);
    // The object with its keys in order, one per line.
    QByteArray encoded() const;

private:
    static std::optional<QMap<QString, QByteArray>> valueTexts(const QByteArray &bytes);

    QJsonObject m_values;
    QMap<QString, QByteArray> m_texts;
};

} // namespace Tavelin
