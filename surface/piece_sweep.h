#pragma once
// A whole surface swept piece by piece on worker threads, each piece's output written in
// the fixed order of the pieces, so the result is the one-thread result.

#include <cstddef>
#include <vector>

#include "base/ordered_streams.h"
#include "base/ordered_tasks.h"
#include "base/thread_count.h"
#include "surface/face_sweep.h"

namespace slicemesh {

// Threads for sweeping a stack: each thread has grids and turned planes of its own, so
// very large planes are swept with fewer.
inline int sweep_threads(StackExtent e) {
    const double plane = static_cast<double>(std::max({e.width, e.height, e.count}));
    return threads_within(thread_count(), 16.0 * plane * plane);
}

// worker.sweep_piece(piece, sink) writes the output of one piece into the sink;
// write(bytes, size) takes all of it, piece after piece in order.
template <typename Worker, typename Write>
void stream_pieces_in_order(Workers<Worker>& workers, const SolidBox& box, Write write) {
    const std::vector<SweepPiece> pieces = sweep_pieces(box);
    stream_in_order(
        workers, static_cast<long long>(pieces.size()),
        [&](Worker& worker, long long i, ChunkSink& sink) { worker.sweep_piece(pieces[static_cast<std::size_t>(i)], sink); },
        write);
}

}  // namespace slicemesh
