#include "tools/tintfacets/tintfacets.h"

#include <cstdio>
#include <memory>

#include "base/diagnostics.h"
#include "base/file_handle.h"
#include "slicein/colour_table.h"
#include "slicein/slice_list.h"
#include "slicein/tiff_slice.h"
#include "stl/binary_stl.h"
#include "surface/label_store.h"
#include "surface/labelled_surface.h"
#include "surface/piece_sweep.h"
#include "vm/face_file.h"

namespace slicemesh {

namespace {

// Every triangle of a direction becomes one facet carrying the colour word it was merged
// by: straight into the file with one thread, into a piece's records with several.
template <typename Out>
class FacetSurface {
public:
    explicit FacetSurface(Out& out) : out_(out) {}
    void start_direction(Direction d) { direction_ = d; }
    void set_plane(int plane) { plane_ = plane; }
    void operator()(int xa, int ya, int xb, int yb, int xc, int yc, std::int32_t word) {
        out_.facet(direction_, plane_, xa, ya, xb, yb, xc, yc, static_cast<std::uint16_t>(word));
    }

private:
    Out& out_;
    Direction direction_ = Direction::mx;
    int plane_ = 0;
};

// The facet records of one piece of the surface.
struct FacetRecords {
    const BinaryFacetFormat& format;
    ChunkSink& records;
    void facet(Direction d, int p, int u0, int v0, int u1, int v1, int u2, int v2, std::uint16_t word) {
        char* at = records.reserve(stl_facet_size);
        format.format(reinterpret_cast<unsigned char*>(at), d, p, u0, v0, u1, v1, u2, v2, word);
        records.commit(at + stl_facet_size);
    }
};

// A thread's own sweep (grids and plane caches) over the shared store.
struct FacetWorker {
    LabelledSurfaceSweep sweep;
    const BinaryFacetFormat& format;
    void sweep_piece(const SweepPiece& piece, ChunkSink& sink) {
        FacetRecords records{format, sink};
        FacetSurface<FacetRecords> surface(records);
        sweep.run(surface, piece);
    }
};

}  // namespace

int run_tintfacets(int argc, char** argv) {
    if (argc != 5 && argc != 8) fatal_usage("usage : tintfacets directory nameFile colorFile {unitX unitY unitZ} STL");
    const SliceList list = read_slice_list(argv[1], argv[2], SampleForm::bits8);
    const ColourTable colours = read_colour_table(argv[3]);
    LabelValues words{};
    for (std::size_t v = 0; v < 256; ++v)
        if (colours.shown[v]) words[v] = colour_word(colours.red[v], colours.green[v], colours.blue[v]);
    LoadedStack loaded = load_label_store(list, colours.shown, "memory allocation error.");
    if (loaded.box.empty()) fatal("no solid object.");

    UnitFactors units;
    if (argc == 8) units = unit_factors_from(argv + 4);
    const BinaryFacetFormat format(units);
    Workers<FacetWorker> workers = make_workers<FacetWorker>(sweep_threads(loaded.store.extent()), [&] {
        return std::unique_ptr<FacetWorker>(
            new FacetWorker{LabelledSurfaceSweep(loaded.store, loaded.box, colours.shown, words), format});
    });
    // Everything the run allocates up front exists before the output file does; the
    // writer, and its buffer, is gone before the file is closed.
    FileHandle out;
    {
        BinaryStlWriter stl(nullptr, units);
        out.reset(std::fopen(argv[argc - 1], "w+b"));
        if (!out) fatal("STL file not open.");
        stl.attach(out.get());
        stl.begin_patched_count();
        if (workers.size() == 1) {
            FacetSurface<BinaryStlWriter> surface(stl);
            workers.front()->sweep.run(surface);
        } else {
            // Chunks hold whole records.
            stream_pieces_in_order(workers, loaded.box, [&](const char* records, std::size_t size) {
                stl.write_facets(reinterpret_cast<const unsigned char*>(records), size / stl_facet_size);
            });
        }
        stl.finish_patched_count();
    }
    close_output(out, stl_trailer_write_error);
    return 0;
}

}  // namespace slicemesh
