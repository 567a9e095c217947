#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

namespace Tavelin {

// What is playing, as one sample: `elapsed` was true at `timestamp`.
struct MediaSnapshot
{
    QString title;
    QString artist;
    std::optional<QString> bundle;
    bool playing = false;
    std::optional<QByteArray> artwork;
    double duration = 0;
    double elapsed = 0;
    QDateTime timestamp;
    double rate = 1;

    bool operator==(const MediaSnapshot &) const = default;
};

} // namespace Tavelin

Q_DECLARE_METATYPE(Tavelin::MediaSnapshot)
