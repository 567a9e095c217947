#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace Tavelin {

namespace PreferenceKeys {
inline const QString Theme = QStringLiteral("theme");
inline const QString ThemeID = QStringLiteral("themeID");
inline const QString GlassTint = QStringLiteral("glassTint");
inline const QString AmbientMotion = QStringLiteral("ambientMotion");
inline const QString MusicStyle = QStringLiteral("musicStyle");
inline const QString FollowActivity = QStringLiteral("followActivity");
inline const QString EnabledModules = QStringLiteral("enabledModules");
inline const QString OnlineArtworkEnabled = QStringLiteral("onlineArtworkEnabled");
inline const QString PinnedCodexProjects = QStringLiteral("pinnedCodexProjects");
inline const QString CameraWidth = QStringLiteral("cameraWidth");
inline const QString ToggleShortcut = QStringLiteral("toggleShortcut");
inline const QString LaunchAtLogin = QStringLiteral("launchAtLogin");
inline const QString LiveSpectrum = QStringLiteral("liveSpectrum");
inline const QString HideInFullScreen = QStringLiteral("hideInFullScreen");
inline const QString Hidden = QStringLiteral("hidden");
inline const QString Screen = QStringLiteral("screen");
} // namespace PreferenceKeys

// Every preference the app reads, with its type and default.
struct PreferenceDefinition
{
    enum class Type { String, Number, Boolean, StringList };
    // Where the value lives: the preferences file, or the desktop's list of programs started
    // at login (whose entry is the only truth, so the two can never disagree).
    enum class Storage { PreferencesFile, LoginItem };

    QString key;
    Type type;
    QJsonValue defaultValue;
    QString description;
    Storage storage = Storage::PreferencesFile;
    // Why a value of the right type is still refused; empty when it is fine.
    QString (*check)(const QJsonValue &value) = nullptr;

    static QString typeName(Type type);
    // Parses command-line text as a value of this preference's type.
    std::optional<QJsonValue> parse(const QString &text) const;
    bool accepts(const QJsonValue &value) const;
    // Why `value` cannot be stored (wrong type, or refused by the check); empty when it can.
    QString problem(const QJsonValue &value) const;
};

class PreferenceCatalog
{
public:
    static const QList<PreferenceDefinition> &all();
    static const PreferenceDefinition *find(const QString &key);
};

} // namespace Tavelin
