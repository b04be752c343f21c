#pragma once
// The surface of a loaded bit-plane stack: the six face sweeps, each plane's faces
// triangulated by the plain outline form and handed on as plane triangles.

#include <memory>

#include "base/ordered_streams.h"
#include "base/ordered_tasks.h"
#include "outline/outline.h"
#include "stl/ascii_stl.h"
#include "surface/bit_plane_stack.h"
#include "surface/face_sweep.h"

namespace slicemesh {

// Calls facet(direction, plane, ua, va, ub, vb, uc, vc) for every triangle of the piece,
// with grids of the plain form allocated for extent; Source is the stack or a reader of it.
template <typename Source, typename Facet>
void sweep_plain_surface(SweepGrids& grids, Source& source, StackExtent extent, const SolidBox& box, Facet& facet,
                         const SweepPiece& piece) {
    struct Surface {
        Facet& facet;
        Direction d = Direction::mx;
        int plane = 0;  // the current plane coordinate
        void start_direction(Direction next, Outline&) { d = next; }
        void set_plane(int p) { plane = p; }
        void operator()(int xa, int ya, int xb, int yb, int xc, int yc) { facet(d, plane, xa, ya, xb, yb, xc, yc); }
    } surface{facet};
    sweep_surface(grids, extent, box, source, surface, piece);
}

// The same for all six directions in the order mx..pz.
template <typename Source, typename Facet>
void sweep_plain_surface(SweepGrids& grids, Source& source, StackExtent extent, const SolidBox& box, Facet& facet) {
    for (Direction d : all_directions) sweep_plain_surface(grids, source, extent, box, facet, whole_direction(d, box));
}

// The same with grids of its own, allocated first, so a memory failure comes before any facet.
template <typename Facet>
void sweep_plain_surface(BitPlaneStack& stack, StackExtent extent, const SolidBox& box, Facet& facet) {
    SweepGrids grids(OutlineForm::plain, extent);
    sweep_plain_surface(grids, stack, extent, box, facet);
}

// The facets of all six directions as ASCII STL (not the document start and end). The
// caller allocates the grids before it starts the document.
void write_plain_surface(SweepGrids& grids, BitPlaneStack& stack, StackExtent extent, const SolidBox& box,
                         AsciiStlWriter& stl);
void write_plain_surface(BitPlaneStack& stack, StackExtent extent, const SolidBox& box, AsciiStlWriter& stl);

// One thread's share of the ASCII surface: its own reader and grids, each piece's facets
// formatted as text.
class PlainSurfaceWorker {
public:
    PlainSurfaceWorker(const BitPlaneStack& stack, const SolidBox& box)
        : reader_(stack), grids_(OutlineForm::plain, stack.extent()), extent_(stack.extent()), box_(box) {}
    // The facets of one piece as text.
    void sweep_piece(const SweepPiece& piece, ChunkSink& text);
    // The whole surface straight into the writer.
    void write_all(AsciiStlWriter& stl);

private:
    BitPlaneReader reader_;
    SweepGrids grids_;
    StackExtent extent_;
    const SolidBox& box_;
};

// The same facets as write_plain_surface: with several workers swept piece by piece side
// by side, with one straight into the writer.
void write_plain_surface(Workers<PlainSurfaceWorker>& workers, const SolidBox& box, AsciiStlWriter& stl);

}  // namespace slicemesh
