#pragma once

#include "codex/CodexProject.h"
#include "media/MediaSnapshot.h"
#include "media/UniversalMedia.h"
#include "overflow/MenuOverflow.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace Tavelin {

class ManualClock;
class Model;
class Preferences;

// A state of the card read from a JSON object: the stored settings, the page, the focus timer,
// the shelf and what plays. Every key is optional; a key of the wrong type is refused, so a
// picture never silently shows something other than what was asked for.
//
//   { "themeID": "ocean", "theme": "Dark", "enabledModules": ["Music", "Focus"],
//     "selected": "Focus", "followActivity": true, "glassTint": 0.3, "ambientMotion": true,
//     "musicStyle": "Vinyl", "pinnedCodexProjects": ["p1"],
//     "timer": { "minutes": 25, "elapsed": 300, "running": true },
//     "shelf": ["/home/me/report.pdf"],
//     "media": { "title": "…", "artist": "…", "bundle": "org.gnome.Rhythmbox3", "playing": true,
//                "duration": 243, "elapsed": 61, "rate": 1, "artwork": "cover.jpg",
//                "source": "Rhythmbox", "canSeek": true, "volume": 0.6, "shuffle": false,
//                "loopStatus": "Playlist", "players": ["org.mozilla.firefox"] },
//     "mediaService": { "connected": true, "error": "…", "findingArtwork": false,
//                       "artwork": "online.jpg", "albumURL": "https://…", "provider": "MusicBrainz" },
//     "codex": { "projects": [ { "id": "p1", "name": "…", "path": "/home/me/p1",
//                                "threadID": "…", "threadTitle": "…" } ],
//                "error": "Codex is busy. Please refresh." },
//     "overflow": { "trusted": true, "enabled": false, "scanning": false, "error": "…",
//                   "items": [{ "title": "Clock", "icon": "clock.svg", "x": 1200, "width": 60 }] } }
//
// "media" is what the player reports; its "source" is the display name of the app that plays
// it (it needs "bundle"). "mediaService" is the state of the now-playing service around it:
// connected unless it says otherwise; the artwork it shows is its own "artwork" (as found
// online) or else the player's, when that decodes.
// A "codex" section replaces Codex's database for the picture: its projects (id and name
// required) and message are shown, and nothing is read. The Bar page's status line follows
// from the overflow's state, as in the app.
struct CardState
{
    struct Timer
    {
        int minutes = 25;
        double elapsed = 0;
        bool running = false;
    };

    QJsonObject preferences; // the stored settings, as the preferences file holds them
    std::optional<QString> selected;
    std::optional<Timer> timer;
    struct Codex
    {
        QList<CodexProject> projects;
        std::optional<QString> error;
    };

    QList<QUrl> shelf;
    std::optional<MediaSnapshot> media;
    std::optional<QString> sourceName;
    std::optional<UniversalMedia::Preview> mediaService;
    std::optional<Codex> codex;
    std::optional<MenuOverflow::Preview> overflow;
    QJsonObject raw; // the whole object, for the services' own sections

    // Relative paths (shelf files, artwork) are read against `baseDirectory`.
    static std::optional<CardState> parse(const QByteArray &json, const QString &baseDirectory, QString *error);

    // Before the model exists: what it reads at start.
    void writePreferences(Preferences &preferences) const;
    // After: the page, the timer (moving `clock`), the shelf, the now-playing state, Codex and the overflow.
    void apply(Model &model, ManualClock &clock) const;
};

} // namespace Tavelin
