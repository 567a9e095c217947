/*
 * Reads the preferences file twice. QJsonDocument gives the values, and a byte scanner of the
 * top-level object gives each value's exact source text, keyed by its decoded name. insert()
 * replaces one key's value and text with the standard writer's text. encoded() writes every key,
 * in QMap order, from the stored texts, so untouched values go back as they were read.
 */
#include "platform/PreferenceDocument.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace Tavelin {

namespace {

// The JSON text of one value, as the standard writer gives it.
QByteArray jsonText(const QJsonValue &value)
{
    // QJsonDocument serialises only arrays and objects, so the value is wrapped: 1.5 becomes
    // "[1.5]" and mid() drops the two brackets.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// Walks the top level of a document that is already known to be a valid JSON object and
// finds where each value's text begins and ends.
class TopLevelScanner
{
public:
    explicit TopLevelScanner(const QByteArray &text)
        : m_text(text)
    {
    }

    std::optional<QMap<QString, QByteArray>> members()
    {
        QMap<QString, QByteArray> texts;
        skipSpace();
        // Any structure the scanner cannot follow yields nothing, and parse() then writes every
        // value as the standard writer would.
        if (!consume('{'))
            return std::nullopt;
        skipSpace();
        if (consume('}'))
            return texts;
        while (true) {
            skipSpace();
            const qsizetype keyStart = m_at;
            if (!skipString())
                return std::nullopt;
            // Decoding through the JSON parser gives escaped keys the same name QJsonObject gives
            // them.
            const std::optional<QString> key = decodedKey(m_text.mid(keyStart, m_at - keyStart));
            skipSpace();
            if (!key || !consume(':'))
                return std::nullopt;
            skipSpace();
            const qsizetype valueStart = m_at;
            if (!skipValue())
                return std::nullopt;
            // A later duplicate key replaces the earlier text.
            texts.insert(*key, m_text.mid(valueStart, m_at - valueStart));
            skipSpace();
            if (consume('}'))
                return texts;
            if (!consume(','))
                return std::nullopt;
        }
    }

private:
    static std::optional<QString> decodedKey(const QByteArray &quoted)
    {
        const QJsonDocument document = QJsonDocument::fromJson('[' + quoted + ']');
        const QJsonValue key = document.array().at(0);
        return key.isString() ? std::optional<QString>(key.toString()) : std::nullopt;
    }

    bool atEnd() const { return m_at >= m_text.size(); }
    char current() const { return m_text.at(m_at); }

    bool consume(char c)
    {
        if (atEnd() || current() != c)
            return false;
        ++m_at;
        return true;
    }

    void skipSpace()
    {
        while (!atEnd() && (current() == ' ' || current() == '\t' || current() == '\n' || current() == '\r'))
            ++m_at;
    }

    bool skipString()
    {
        if (!consume('"'))
            return false;
        while (!atEnd()) {
            const char c = current();
            ++m_at;
            // A backslash skips the byte after it, so an escaped quote does not end the string.
            if (c == '\\')
                ++m_at;
            else if (c == '"')
                return true;
        }
        return false;
    }

    // Objects and arrays by bracket depth, strings by their quotes, anything else up to the
    // next separator.
    bool skipValue()
    {
        qsizetype depth = 0;
        while (!atEnd()) {
            const char c = current();
            if (c == '"') {
                if (!skipString())
                    return false;
            } else if (c == '{' || c == '[') {
                ++depth;
                ++m_at;
            } else if (c == '}' || c == ']') {
                // A closing bracket at depth zero belongs to the enclosing object; the value ends
                // before it, leaving it to members().
                if (depth == 0)
                    return true;
                --depth;
                ++m_at;
            } else if (depth == 0 && (c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
                // A scalar ends at the separator: in "12, " the text kept is "12".
                return true;
            } else {
                ++m_at;
            }
            // A value is complete once a top-level string or the bracket closing the outermost
            // container has been passed. Tracing "[1,{}]": depth goes 1, 2, 1, 0 at the last "]",
            // and the comma is skipped because depth is 1 there.
            if (depth == 0 && (c == '"' || c == '}' || c == ']'))
                return true;
        }
        // Text ending inside a container fails; a scalar running to the end of the text is
        // accepted.
        return depth == 0;
    }

    // Holds a reference, so the scanner must not outlive the bytes it was given.
    const QByteArray &m_text;
    qsizetype m_at = 0;
};

} // namespace

std::optional<PreferenceDocument> PreferenceDocument::parse(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    PreferenceDocument parsed;
    parsed.m_values = document.object();
    const std::optional<QMap<QString, QByteArray>> texts = valueTexts(bytes);
    for (auto it = parsed.m_values.constBegin(); it != parsed.m_values.constEnd(); ++it) {
        // A value whose text cannot be told apart is written as the standard writer would.
        const QByteArray text = texts ? texts->value(it.key()) : QByteArray();
        parsed.m_texts.insert(it.key(), text.isEmpty() ? jsonText(it.value()) : text);
    }
    return parsed;
}

std::optional<QMap<QString, QByteArray>> PreferenceDocument::valueTexts(const QByteArray &bytes)
{
    return TopLevelScanner(bytes).members();
}

void PreferenceDocument::insert(const QString &key, const QJsonValue &value)
{
    m_values.insert(key, value);
    m_texts.insert(key, jsonText(value));
}

QByteArray PreferenceDocument::encoded() const
{
    QByteArray out = "{";
    bool first = true;
    for (auto it = m_texts.constBegin(); it != m_texts.constEnd(); ++it) {
        // Each member goes on its own line, indented four spaces; an object with no members comes
        // out as "{}" and a newline.
        out += first ? "\n    " : ",\n    ";
        first = false;
        // The key is escaped again through the standard writer; the value goes out as its stored
        // text.
        out += jsonText(it.key()) + ": " + it.value();
    }
    out += first ? "}\n" : "\n}\n";
    return out;
}

} // namespace Tavelin
