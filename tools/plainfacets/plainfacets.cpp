/*
 * Writes as ASCII STL the surface of the voxels whose 16-bit labels fall in a range list. Reader
 * threads load the slices into one BitPlaneStack in groups of eight. Each group also yields a
 * SolidBox, and these are merged into the overall box in group order. Sweep workers built on the
 * stack and that box then write the plain surface between the STL begin and end.
 */
#include "tools/plainfacets/plainfacets.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "outline/outline.h"
#include "base/diagnostics.h"
#include "base/ordered_tasks.h"
#include "base/thread_count.h"
#include "slicein/slice_list.h"
#include "slicein/tiff_slice.h"
#include "stl/ascii_stl.h"
#include "surface/bit_plane_stack.h"
#include "surface/plain_surface.h"
#include "surface/piece_sweep.h"
#include "surface/range_list.h"

namespace slicemesh {

int run_plainfacets(int argc, char** argv) {
    if (argc != 4) fatal_usage("usage : plainfacets directory nameFile rangeList");
    const SliceList list = read_slice_list(argv[1], argv[2], SampleForm::bits16);
    constexpr int largest_label = 65535;
    std::vector<std::uint8_t> selection(largest_label + 1);
    parse_range_list(argv[3], largest_label, selection);
    // Corners travel as 16-bit values; a larger stack would print wrong coordinates.
    check_outline_extent(OutlineForm::plain, list.width, list.height, list.count);

    const StackExtent extent{list.width, list.height, list.count};
    BitPlaneStack stack(extent, selection);
    SolidBox box(extent);
    // Each group of eight slices is decoded and stored by one thread, the groups side by side.
    const double slice_bytes = 2.0 * list.width * list.height;
    // The reader count is limited through threads_within, which is given twice the byte size of
    // one 16-bit slice.
    Workers<SliceBuffers<std::uint16_t>> readers = make_workers<SliceBuffers<std::uint16_t>>(
        threads_within(thread_count(), 2 * slice_bytes), [] { return std::make_unique<SliceBuffers<std::uint16_t>>(); });
    run_in_order(
        readers, (list.count + 7) / 8, 2 * static_cast<long long>(readers.size()),
        [&](SliceBuffers<std::uint16_t>& buffers, long long g) {
            SolidBox part(extent);
            for (int z = static_cast<int>(8 * g); z < std::min(static_cast<int>(8 * g) + 8, list.count); ++z) {
                SliceImage16 slice = read_tiff_slice(list.paths[static_cast<std::size_t>(z)], buffers);
                stack.add_slice(z, slice, part);
                // The sample buffer goes back to the worker's buffers, so the next slice can reuse
                // it.
                buffers.samples = std::move(slice.samples);
            }
            return part;
        },
        [&](long long, SolidBox&& part) { box.widen(part); });
    // When no voxel is selected, the box stays empty and the run ends before any STL is written.
    if (box.empty()) fatal("no solid object.");

    // The work grids and the output buffer exist before "solid" is written.
    Workers<PlainSurfaceWorker> workers = make_workers<PlainSurfaceWorker>(
        sweep_threads(extent), [&] { return std::make_unique<PlainSurfaceWorker>(stack, box); });
    AsciiStlWriter stl(stdout);
    stl.begin();
    write_plain_surface(workers, box, stl);
    stl.end();
    return 0;
}

}  // namespace slicemesh
