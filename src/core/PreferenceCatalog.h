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
} // namespace PreferenceKeys

// Every preference the app reads, with its type and default.
struct PreferenceDefinition
{
    enum class Type { String, Number, Boolean, StringList };

    QString key;
    Type type;
    QJsonValue defaultValue;
    QString description;

    static QString typeName(Type type);
    // Parses command-line text as a value of this preference's type.
    std::optional<QJsonValue> parse(const QString &text) const;
    bool accepts(const QJsonValue &value) const;
};

class PreferenceCatalog
{
public:
    static const QList<PreferenceDefinition> &all();
    static const PreferenceDefinition *find(const QString &key);
};

} // namespace Tavelin
