#pragma once

#include <QSet>
#include <QString>

#include <optional>

namespace Tavelin {

// The cleaned title and artist of a song worth looking up online. Construction refuses
// radio idents, adverts and other non-songs, so holding a track means "search for it".
class ArtworkTrack
{
public:
    // Why a text is not a track.
    enum class Refusal {
        None,
        TitleTooShort,             // fewer than 2 characters
        TitleTooLong,              // more than 250 characters
        Placeholder,               // an advert, "connecting", "nothing playing" and the like
        NoLettersOrDigits,
        StationIdent,              // a station playing its own name
        TooLittleWithoutArtist,    // no usable artist and a title too short or naming a station
    };

    // Cleans now-playing text into a track, or nothing when it is not a song to look up
    // (and then says why in `refusal` when given).
    static std::optional<ArtworkTrack> make(const QString &title, const QString &artist, Refusal *refusal = nullptr);
    static QString describe(Refusal refusal);

    QString title() const { return m_title; }
    QString artist() const { return m_artist; }

    // How well a catalog hit matches this track; nothing when the hit is rejected.
    std::optional<double> score(const QString &hitTitle, const QString &hitArtist) const;

    // File name of this track's disk cache entry: 64 lower-case hex digits + ".json".
    QString cacheName() const;
    // Key of this track in the repository's memory cache.
    QString memoryKey() const;

    // Case and diacritic folding: "Café Olé" becomes "cafe ole".
    static QString fold(const QString &text);
    // The folded text with only letters, marks and digits kept: "Rock/Pop" becomes "rockpop".
    static QString normalized(const QString &text);
    // Dice coefficient of the two texts' word sets; 1 when their normalised forms agree.
    static double similarity(const QString &first, const QString &second);
    // Distinct folded words of the text, split at everything but letters, marks and digits.
    static QSet<QString> tokens(const QString &text);
    // User-perceived characters (extended grapheme clusters).
    static qsizetype characterCount(const QString &text);

    friend bool operator==(const ArtworkTrack &, const ArtworkTrack &) = default;

private:
    ArtworkTrack(QString title, QString artist);

    QString m_title;
    QString m_artist;
};

} // namespace Tavelin
