#pragma once

#include "FuzzInput.h"
#include "artwork/ArtworkCatalog.h"
#include "artwork/ArtworkTrack.h"

#include <array>

namespace Tavelin::Fuzz {

// The first byte picks the track searched for, the rest is the response body.
inline void fuzzCatalog(const uint8_t *data, size_t size, bool apple)
{
    static const std::array<std::pair<const char *, const char *>, 4> tracks = {{
        {"Song", "Band"}, {"Song", ""}, {"Hello (Live)", "Adele"}, {"Caf\u00e9 del Mar", "Energy 52"}}};
    FuzzInput input(data, size);
    const auto &[title, artist] = tracks[input.byte() % tracks.size()];
    const std::optional<ArtworkTrack> track = ArtworkTrack::make(QString::fromUtf8(title), QString::fromUtf8(artist));
    if (!track)
        return;
    const QByteArray body = input.rest();
    const std::optional<QList<ArtworkCandidate>> candidates =
        apple ? ArtworkCatalog::appleCandidates(body, *track) : ArtworkCatalog::brainzCandidates(body, *track);
    if (!candidates)
        return;
    const ArtworkHosts &hosts = ArtworkHosts::standard();
    for (qsizetype i = 0; i < candidates->size(); ++i) {
        const ArtworkCandidate &candidate = candidates->at(i);
        // Every address kept is one the network policy lets through.
        require(hosts.allows(candidate.imageURL));
        require(hosts.allows(candidate.albumURL));
        require(i == 0 || candidates->at(i - 1).score >= candidate.score);
    }
}

} // namespace Tavelin::Fuzz
