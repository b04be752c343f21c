#pragma once
// The exposed-face sweeps of a cut view. One sweep runs along one axis towards the
// viewer through the solid box, with the shared face sweep: the work grid carries each
// line of voxels from slice to slice, so a cell is 0 exactly where a solid voxel follows
// an empty one. Every slice with such faces is merged into regions of equal colour key
// and triangulated by the labelled outline form, and each triangle goes to the caller.

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "base/diagnostics.h"
#include "outline/outline.h"
#include "surface/face_sweep.h"
#include "surface/twin_source.h"
#include "surface/twin_stacks.h"

namespace slicemesh {

class TwinSweep {
public:
    // Allocates one work and label grid pair per sweep axis, each sized to that axis'
    // plane, and the sweeps' scratch ("work memory allocation error."), so that no frame
    // fails half-way. stacks must outlive the sweep.
    explicit TwinSweep(const TwinStacks& stacks)
        : stacks_(stacks), source_(stacks), grids_(OutlineForm::labelled, stacks.extent) {
        const StackExtent e = stacks.extent;
        try {
            scratch_.resize(static_cast<std::size_t>(std::max({e.width, e.height, e.count})) + 8);
        } catch (const std::bad_alloc&) {
            fatal(work_memory_message);
        }
    }

    // Sweeps axis (0 x, 1 y, 2 z) with the split row split. With plus (the axis' face
    // cosine is >= 0) the slices run from the box's maximum down and slice i lies in plane
    // i + 1; otherwise from the minimum up, slice i in plane i. Faces receives
    //   void set_plane(int plane);   // before the triangles of a slice
    //   void operator()(int xa, int ya, int xb, int yb, int xc, int yc, std::int32_t key);
    // corners (u, v) running along the grid columns and rows of the axis' plane layout.
    template <typename Faces>
    void face_sweep(int axis, bool plus, long long split, Faces& faces) {
        const Direction d = all_directions[static_cast<std::size_t>(2 * axis + (plus ? 1 : 0))];
        Outline& outline = grids_.of(d);
        source_.set_split_row(split);
        source_.use_outline(outline);
        LabelledTriangleSink sink = make_labelled_sink(faces);
        auto planes = [&](int plane, int x0, int y0, int x1, int y1) {
            faces.set_plane(plane);
            outline.outline_regions(x0, y0, x1, y1, sink);
        };
        slicemesh::face_sweep(d, stacks_.extent, stacks_.box, outline, source_, planes, scratch_);
    }

private:
    const TwinStacks& stacks_;
    TwinSource source_;
    SweepGrids grids_;
    std::vector<std::uint8_t> scratch_;  // solid flags of one grid row
};

}  // namespace slicemesh
