/*
 * Implements the `prefs` command, which lists every catalogued preference with its effective
 * value, or parses, checks and stores a single one. Login-item preferences are read and written
 * through the XDG autostart entry for the `tavelin` binary beside tavelinctl. All other
 * preferences use the preferences file. `storedValue` and `store` share that split, so reading and
 * writing always reach the same place. Before any output, `warnIfUnreadable` tells the user
 * whether an unreadable file was only ignored or has been moved aside.
 */
#include "Command.h"

#include "core/PreferenceCatalog.h"
#include "platform/Preferences.h"
#include "platform/linux/XdgAutostartEntry.h"

#include <QCoreApplication>

#include <QJsonArray>
#include <QJsonObject>

namespace Tavelin::Ctl {

namespace {

// Strings print bare, arrays as compact JSON, and numbers through `QString::number`, so 2.0 prints
// as "2". Null, undefined and object values all print "(unset)".
QString displayValue(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble())
        return QString::number(value.toDouble());
    return QStringLiteral("(unset)");
}

// A file the app cannot read is never used and never lost: say so, and where it is kept.
void warnIfUnreadable(Invocation &call, const Preferences &preferences, bool written)
{
    // Nothing is printed unless the file was reported unreadable.
    if (!preferences.wasUnreadable())
        return;
    call.err << "tavelinctl: " << preferences.filePath() << " could not be read";
    // `written` is true only after `setPreference` has written the file successfully.
    if (written)
        call.err << "; it was moved to " << preferences.unreadableCopyPath() << '\n';
    else
        call.err << "; showing the defaults. It is kept as it is until the next change moves it to "
                 << preferences.unreadableCopyPath() << '\n';
}

// Start at login lives in the desktop's autostart folder, pointing at the tavelin beside us.
XdgAutostartEntry autostartEntry()
{
    return XdgAutostartEntry(QCoreApplication::applicationDirPath() + QStringLiteral("/tavelin"));
}

QJsonValue storedValue(const Preferences &preferences, const PreferenceDefinition &definition)
{
    // Login-item preferences report the autostart entry's enabled state as a bool instead of
    // reading the file.
    if (definition.storage == PreferenceDefinition::Storage::LoginItem)
        return autostartEntry().isEnabled();
    return preferences.value(definition.key);
}

// Stores one checked value; returns why it failed, empty when it worked.
QString store(const PreferenceDefinition &definition, const QJsonValue &value, Preferences &preferences)
{
    // `setEnabled` returns its failure text directly, empty on success, which matches this
    // function's contract.
    if (definition.storage == PreferenceDefinition::Storage::LoginItem)
        return autostartEntry().setEnabled(value.toBool());
    if (!preferences.setValue(definition.key, value))
        return QStringLiteral("could not write %1").arg(preferences.filePath());
    return {};
}

int listPreferences(Invocation &call)
{
    const Preferences preferences(Preferences::defaultPath());
    warnIfUnreadable(call, preferences, false);
    QJsonArray rows;
    for (const PreferenceDefinition &definition : PreferenceCatalog::all()) {
        const QJsonValue stored = storedValue(preferences, definition);
        // A stored value of the wrong type is not used: the app falls back to the default.
        const bool usable = definition.accepts(stored);
        const QJsonValue effective = usable ? stored : definition.defaultValue;
        if (call.json) {
            // "stored" carries the result of `accepts`, so false means the default is being shown.
            rows.append(QJsonObject{{QStringLiteral("key"), definition.key},
                                    {QStringLiteral("type"), PreferenceDefinition::typeName(definition.type)},
                                    {QStringLiteral("value"), effective},
                                    {QStringLiteral("default"), definition.defaultValue},
                                    {QStringLiteral("stored"), usable}});
        } else {
            // A value that fell back is tagged "(default)". A usable stored value also shows the
            // default, as in "x = 5 (default 3)".
            call.out << definition.key << " = " << displayValue(effective);
            if (!usable)
                call.out << " (default)";
            else
                call.out << " (default " << displayValue(definition.defaultValue) << ')';
            call.out << "  [" << PreferenceDefinition::typeName(definition.type) << "] " << definition.description
                     << '\n';
        }
    }
    if (call.json)
        call.printJson(QJsonDocument(rows));
    return Success;
}

int setPreference(Invocation &call)
{
    // Index 0 still holds "set", so exactly KEY and VALUE must follow.
    if (call.arguments.size() != 3) {
        call.err << "usage: tavelinctl prefs set KEY VALUE\n";
        return UsageError;
    }
    const QString key = call.arguments.at(1);
    const QString text = call.arguments.at(2);
    const PreferenceDefinition *definition = PreferenceCatalog::find(key);
    if (!definition) {
        call.err << "tavelinctl: unknown preference '" << key << "'\n";
        return UsageError;
    }
    // Parsing turns the text into the typed value, and a failure names the expected type.
    // `problem` then checks the definition's own rules. Either failure is a usage error, and
    // nothing is stored.
    const std::optional<QJsonValue> value = definition->parse(text);
    if (!value) {
        call.err << "tavelinctl: '" << text << "' is not a " << PreferenceDefinition::typeName(definition->type)
                 << " (preference '" << key << "')\n";
        return UsageError;
    }
    if (const QString problem = definition->problem(*value); !problem.isEmpty()) {
        call.err << "tavelinctl: " << problem << " (preference '" << key << "')\n";
        return UsageError;
    }
    // The file is opened only after the value has passed both checks.
    Preferences preferences(Preferences::defaultPath());
    const QString failure = store(*definition, *value, preferences);
    // Only a successful file write counts as written. A login-item change, or a failed write,
    // leaves an unreadable file in place, and the warning says so.
    const bool wroteFile = definition->storage == PreferenceDefinition::Storage::PreferencesFile && failure.isEmpty();
    // The unreadable-file warning is printed before any storage failure.
    warnIfUnreadable(call, preferences, wroteFile);
    if (!failure.isEmpty()) {
        call.err << "tavelinctl: " << failure << '\n';
        return Failure;
    }
    // The parsed typed value is echoed, not the raw text, so "1" for a bool preference prints as
    // whatever `parse` produced.
    if (call.json)
        call.printJson(QJsonDocument(QJsonObject{{QStringLiteral("key"), key}, {QStringLiteral("value"), *value}}));
    else
        call.out << key << " = " << displayValue(*value) << '\n';
    return Success;
}

int preferencesCommand(Invocation &call)
{
    if (call.arguments.isEmpty())
        return listPreferences(call);
    // Argument-count checking for `set` happens inside `setPreference`.
    if (call.arguments.first() == QLatin1String("set"))
        return setPreference(call);
    call.err << "usage: tavelinctl prefs [set KEY VALUE]\n";
    return UsageError;
}

} // namespace

QList<Command> preferenceCommands()
{
    return {{QStringLiteral("prefs"),
             QStringLiteral("prefs [set KEY VALUE]    list every preference, or store one typed value"),
             preferencesCommand}};
}

} // namespace Tavelin::Ctl
