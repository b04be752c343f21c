#pragma once
// A whole surface swept piece by piece on worker threads, each piece's output made apart
// and used in the fixed order of the pieces, so the result is the one-thread result.

#include <cstddef>
#include <vector>

#include "base/ordered_tasks.h"
#include "base/thread_count.h"
#include "surface/face_sweep.h"

namespace slicemesh {

// Threads for sweeping a stack: its pieces' output waits in memory for its turn, so very
// large planes (whose pieces can take gigabytes) are swept with fewer.
inline int sweep_threads(StackExtent e) {
    const double plane = static_cast<double>(std::max({e.width, e.height, e.count}));
    return threads_within(thread_count(), 64.0 * plane * plane);
}

// worker.sweep_piece(piece) returns the output of one piece; use(result) takes them in order.
template <typename Worker, typename Use>
void sweep_pieces_in_order(Workers<Worker>& workers, const SolidBox& box, Use use) {
    const std::vector<SweepPiece> pieces = sweep_pieces(box);
    run_in_order(
        workers, static_cast<long long>(pieces.size()), 2 * static_cast<long long>(workers.size()),
        [&](Worker& worker, long long i) { return worker.sweep_piece(pieces[static_cast<std::size_t>(i)]); },
        [&](long long, auto&& result) { use(std::move(result)); });
}

}  // namespace slicemesh
