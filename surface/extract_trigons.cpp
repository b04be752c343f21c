#include "surface/extract_trigons.h"

#include "base/diagnostics.h"
#include "base/ordered_tasks.h"
#include "surface/grey_labels.h"
#include "surface/label_store.h"
#include "surface/labelled_surface.h"
#include "surface/piece_sweep.h"
#include "vm/face_file.h"
#include "vm/trigon_sink.h"

namespace slicemesh {

namespace {

// The sweep's surface when the trigons stay in memory.
struct MemorySurface {
    TrigonLists& lists;
    MemoryTrigonSink sink;

    void start_direction(Direction d) { sink.start_direction(lists[static_cast<std::size_t>(index_of(d))]); }
    void set_plane(int plane) { sink.set_plane(plane); }
    void operator()(int xa, int ya, int xb, int yb, int xc, int yc, std::int32_t key) { sink(xa, ya, xb, yb, xc, yc, key); }
};

// The sweep's surface when the trigons go to the face files, each created as its
// direction starts and kept open for the read-back.
struct FileSurface {
    std::string_view base;
    TrigonLists& lists;
    std::array<FaceStream, 6>& streams;
    FileTrigonSink sink;

    void start_direction(Direction d) {
        const std::size_t i = static_cast<std::size_t>(index_of(d));
        sink.finish();
        streams[i] = open_face_file(base, d);
        sink.start_direction(lists[i], streams[i].get());
    }
    void set_plane(int plane) { sink.set_plane(plane); }
    void operator()(int xa, int ya, int xb, int yb, int xc, int yc, std::int32_t key) { sink(xa, ya, xb, yb, xc, yc, key); }
};

// A thread's own sweep over the shared store; each piece's trigons come back as a list.
struct TrigonWorker {
    LabelledSurfaceSweep sweep;
    TrigonList sweep_piece(const SweepPiece& piece) {
        TrigonLists parts;
        MemorySurface surface{parts, {}};
        sweep.run(surface, piece);
        return std::move(parts[static_cast<std::size_t>(index_of(piece.d))]);
    }
};

// The memory path with several threads: the pieces' trigons appended in sweep order.
void sweep_pieces_to_lists(Workers<TrigonWorker>& workers, const SolidBox& box, TrigonLists& lists) {
    const std::vector<SweepPiece> pieces = sweep_pieces(box);
    for (TrigonList& list : lists) list = TrigonList{};
    run_in_order(
        workers, static_cast<long long>(pieces.size()), 2 * static_cast<long long>(workers.size()),
        [&](TrigonWorker& worker, long long i) { return worker.sweep_piece(pieces[static_cast<std::size_t>(i)]); },
        [&](long long i, TrigonList&& part) {
            TrigonList& list = lists[static_cast<std::size_t>(index_of(pieces[static_cast<std::size_t>(i)].d))];
            try {
                list.records.insert(list.records.end(), part.records.begin(), part.records.end());
            } catch (const std::bad_alloc&) {
                fatal(trigon_memory_error);
            }
            list.count += part.count;
        });
}

}  // namespace

void extract_trigons(const SliceList& list, const ColourTable& colours, std::optional<std::string_view> vm_base,
                     TrigonLists& lists, bool& grey_mode) {
    LoadedStack loaded = load_label_store(list, colours.shown, "image memory allocation error.", true);
    scan_grey_labels(loaded.present, colours, grey_mode);
    if (loaded.box.empty()) fatal("no solid object.");

    LabelValues keys{};
    for (std::size_t v = 0; v < 256; ++v)
        if (colours.shown[v]) keys[v] = colours.red[v] | colours.green[v] << 8 | colours.blue[v] << 16;

    std::array<FaceStream, 6> streams;
    {
        // The face files are written by one sweep; the lists in memory by pieces side by side.
        Workers<TrigonWorker> workers = make_workers<TrigonWorker>(
            vm_base ? 1 : sweep_threads(loaded.store.extent()), [&] {
                return std::unique_ptr<TrigonWorker>(
                    new TrigonWorker{LabelledSurfaceSweep(loaded.store, loaded.box, colours.shown, keys)});
            });
        LabelledSurfaceSweep& sweep = workers.front()->sweep;
        if (vm_base) {
            FileSurface surface{*vm_base, lists, streams, {}};
            sweep.run(surface);
            surface.sink.finish();
        } else if (workers.size() == 1) {
            MemorySurface surface{lists, {}};
            sweep.run(surface);
        } else {
            sweep_pieces_to_lists(workers, loaded.box, lists);
        }
    }
    loaded.store.release();
    if (vm_base)
        for (Direction d : all_directions) {
            const std::size_t i = static_cast<std::size_t>(index_of(d));
            read_face_file(std::move(streams[i]), lists[i]);
        }
}

}  // namespace slicemesh
