#pragma once

#include <pipewire/pipewire.h>

namespace Tavelin {

// Ends a stream that runs on a thread loop of its own, in the order PipeWire needs: the loop
// stops first, so no callback runs while the stream goes. Either may be null.
inline void closeThreadStream(pw_thread_loop *loop, pw_stream *stream)
{
    if (loop)
        pw_thread_loop_stop(loop);
    if (stream)
        pw_stream_destroy(stream);
    if (loop)
        pw_thread_loop_destroy(loop);
}

} // namespace Tavelin
