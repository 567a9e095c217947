/*
 * Describes each stored preference by its key, type, default, description and where it lives. It
 * also holds the rules that turn command-line text into a typed JSON value and that decide whether
 * a value may be stored. parse turns text into a candidate value. problem then tests the
 * candidate's type through accepts and, where the definition has one, runs its check function.
 * find looks a definition up by key in the fixed catalog.
 */
#include "core/PreferenceCatalog.h"

#include "core/KeyboardShortcut.h"
#include "core/ModuleDefinition.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace Tavelin {

namespace {

// The toggle shortcut's check returns what KeyboardShortcut::parse reports as its problem, and is
// empty when the keys parse. A non-string value would read as an empty string here, but problem
// calls a check only after accepts has passed.
QString checkShortcut(const QJsonValue &value)
{
    return KeyboardShortcut::parse(value.toString()).problem;
}

} // namespace

QString PreferenceDefinition::typeName(Type type)
{
    switch (type) {
    case Type::String:
        return QStringLiteral("string");
    case Type::Number:
        return QStringLiteral("number");
    case Type::Boolean:
        return QStringLiteral("boolean");
    case Type::StringList:
        return QStringLiteral("string list");
    }
    return {};
}

bool PreferenceDefinition::accepts(const QJsonValue &value) const
{
    switch (type) {
    case Type::String:
        return value.isString();
    case Type::Number:
        // QJsonValue keeps every number as a double, so whole numbers pass as well.
        return value.isDouble();
    case Type::Boolean:
        return value.isBool();
    case Type::StringList: {
        if (!value.isArray())
            return false;
        const QJsonArray array = value.toArray();
        // An empty array passes, because all_of is true when there are no elements.
        return std::all_of(array.begin(), array.end(), [](const QJsonValue &element) { return element.isString(); });
    }
    }
    return false;
}

QString PreferenceDefinition::problem(const QJsonValue &value) const
{
    if (!accepts(value))
        return QStringLiteral("not a %1").arg(typeName(type));
    // The type test runs first, so a check function only ever sees a value of its preference's
    // type.
    return check ? check(value) : QString();
}

std::optional<QJsonValue> PreferenceDefinition::parse(const QString &text) const
{
    switch (type) {
    case Type::String:
        // Any text is a valid string and is kept exactly, without trimming.
        return QJsonValue(text);
    case Type::Number: {
        bool ok = false;
        // Trimming lets " 2 " parse as 2. The finite test refuses an infinite or NaN result even
        // when the conversion reports success.
        const double number = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(number))
            return std::nullopt;
        return QJsonValue(number);
    }
    case Type::Boolean:
        // Only the exact lowercase words count: "True" or " true" give no value.
        if (text == QLatin1String("true"))
            return QJsonValue(true);
        if (text == QLatin1String("false"))
            return QJsonValue(false);
        return std::nullopt;
    case Type::StringList: {
        // A JSON array of strings, or a comma-separated list ("" is the empty list).
        if (text.trimmed().startsWith(QLatin1Char('['))) {
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
            // A malformed document, a document that is not an array, or an array holding a
            // non-string gives no value rather than a partial list.
            if (error.error != QJsonParseError::NoError || !document.isArray() || !accepts(document.array()))
                return std::nullopt;
            return QJsonValue(document.array());
        }
        QStringList items;
        if (!text.trimmed().isEmpty()) {
            // Empty items are kept. For example, "Music, Focus," gives "Music", "Focus" and a
            // trailing empty string.
            for (const QString &item : text.split(QLatin1Char(',')))
                items.append(item.trimmed());
        }
        return QJsonValue(QJsonArray::fromStringList(items));
    }
    }
    return std::nullopt;
}

const QList<PreferenceDefinition> &PreferenceCatalog::all()
{
    using Type = PreferenceDefinition::Type;
    // all() and find() walk the entries in this order. EnabledModules defaults to every module id
    // in catalog order. ToggleShortcut is the only entry with a check function, and LaunchAtLogin
    // is the only one kept as a login item.
    static const QList<PreferenceDefinition> catalog = {
        {PreferenceKeys::Theme, Type::String, QStringLiteral("System"), QStringLiteral("Appearance: System, Light or Dark")},
        {PreferenceKeys::ThemeID, Type::String, QStringLiteral("aurora"), QStringLiteral("Colour theme of the card")},
        {PreferenceKeys::GlassTint, Type::Number, 0.3, QStringLiteral("Strength of the glass tint")},
        {PreferenceKeys::AmbientMotion, Type::Boolean, true, QStringLiteral("Animated ambient glow")},
        {PreferenceKeys::MusicStyle, Type::String, QStringLiteral("Vinyl"),
         QStringLiteral("Music visual: Vinyl, Cassette, CD, Cover, Studio or Live")},
        {PreferenceKeys::FollowActivity, Type::Boolean, true, QStringLiteral("Follow background activity")},
        {PreferenceKeys::EnabledModules, Type::StringList, QJsonArray::fromStringList(ModuleDefinition::allIds()),
         QStringLiteral("Enabled modules, in the order they were enabled")},
        {PreferenceKeys::OnlineArtworkEnabled, Type::Boolean, true, QStringLiteral("Find missing covers online")},
        {PreferenceKeys::PinnedCodexProjects, Type::StringList, QJsonArray(), QStringLiteral("Pinned Codex project ids")},
        {PreferenceKeys::CameraWidth, Type::Number, 0,
         QStringLiteral("Width in points of a camera housing at the top of the screen")},
        {PreferenceKeys::ToggleShortcut, Type::String, QStringLiteral("Meta+Alt+Space"),
         QStringLiteral("Keys that open and close the card (X11); empty turns them off"),
         PreferenceDefinition::Storage::PreferencesFile, checkShortcut},
        {PreferenceKeys::LiveSpectrum, Type::Boolean, true,
         QStringLiteral("Spectrum that follows the sound playing (listens to the default output)")},
        {PreferenceKeys::LaunchAtLogin, Type::Boolean, false, QStringLiteral("Start Tavelin when you log in"),
         PreferenceDefinition::Storage::LoginItem},
        {PreferenceKeys::HideInFullScreen, Type::Boolean, true,
         QStringLiteral("Hide the bar while the active window on its screen is full screen")},
        {PreferenceKeys::Hidden, Type::Boolean, false,
         QStringLiteral("Hide the bar; the shortcut and tavelinctl still open the card")},
        {PreferenceKeys::Screen, Type::String, QStringLiteral("primary"),
         QStringLiteral("Screen of the bar: primary, pointer, or a connector name such as HDMI-1")},
    };
    return catalog;
}

const PreferenceDefinition *PreferenceCatalog::find(const QString &key)
{
    // Keys compare case-sensitively. The pointer returned points into the static catalog, so it
    // stays valid; an unknown key gives nullptr.
    for (const PreferenceDefinition &definition : all()) {
        if (definition.key == key)
            return &definition;
    }
    return nullptr;
}

} // namespace Tavelin
