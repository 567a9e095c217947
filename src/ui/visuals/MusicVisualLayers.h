#pragma once

#include "ui/visuals/CachedLayer.h"
#include "ui/visuals/SunRaySprites.h"

namespace Tavelin {

// The pictures a music visual keeps between frames: the parts of a style that do not change
// with the playback phase, each redrawn only when what it shows changes. One image per part,
// whatever the style, so the memory stays the same however long the music plays.
struct MusicVisualLayers
{
    CachedLayer shadow;
    CachedLayer glow;
    // What turns with the record: drawn upright once, then only turned.
    CachedLayer turning;
    // What turns with the record but looks the same at every angle.
    CachedLayer still;
    CachedLayer sheen;
    // Everything above the sheen.
    CachedLayer top;
    SunRaySprites sunRays;
};

} // namespace Tavelin
