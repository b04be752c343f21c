/*
 * Writes the plain surface's facets as ASCII STL in one of two ways: straight into the writer
 * through stl.facet, or, with several workers, piece by piece as text chunks streamed back in
 * piece order. Both ways drive the same sweep_plain_surface with only a different facet callback,
 * so they write the same facets.
 */
#include "surface/plain_surface.h"

#include "surface/piece_sweep.h"

namespace slicemesh {

namespace {

// Every facet of the six directions straight into the writer.
template <typename Source>
void write_all_facets(SweepGrids& grids, Source& source, StackExtent extent, const SolidBox& box, AsciiStlWriter& stl) {
    auto facet = [&stl](Direction d, int plane, int ua, int va, int ub, int vb, int uc, int vc) {
        stl.facet(d, plane, ua, va, ub, vb, uc, vc);
    };
    sweep_plain_surface(grids, source, extent, box, facet);
}

}  // namespace

void write_plain_surface(SweepGrids& grids, BitPlaneStack& stack, StackExtent extent, const SolidBox& box,
                         AsciiStlWriter& stl) {
    write_all_facets(grids, stack, extent, box, stl);
}

void write_plain_surface(BitPlaneStack& stack, StackExtent extent, const SolidBox& box, AsciiStlWriter& stl) {
    SweepGrids grids(OutlineForm::plain, extent);
    write_plain_surface(grids, stack, extent, box, stl);
}

void PlainSurfaceWorker::sweep_piece(const SweepPiece& piece, ChunkSink& text) {
    auto facet = [&text](Direction d, int plane, int ua, int va, int ub, int vb, int uc, int vc) {
        // Each facet reserves ascii_facet_room bytes in the sink, formats into them and commits
        // what was written.
        text.commit(format_ascii_facet(text.reserve(ascii_facet_room), d, plane, ua, va, ub, vb, uc, vc));
    };
    sweep_plain_surface(grids_, reader_, extent_, box_, facet, piece);
}

void PlainSurfaceWorker::write_all(AsciiStlWriter& stl) { write_all_facets(grids_, reader_, extent_, box_, stl); }

void write_plain_surface(Workers<PlainSurfaceWorker>& workers, const SolidBox& box, AsciiStlWriter& stl) {
    // With one worker there is no piece split and no chunk buffering: its own reader and grids
    // sweep all six directions directly.
    if (workers.size() == 1) {
        workers.front()->write_all(stl);
        return;
    }
    stream_pieces_in_order(workers, box, [&stl](const char* text, std::size_t size) { stl.write_facets(text, size); });
}

}  // namespace slicemesh
