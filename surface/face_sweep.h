#pragma once
// The six-direction face sweep shared by plainfacets, tintfacets and meshview. One
// direction visits its planes over the solid box; each cell of the outline's work grid
// carries the state of one line of voxels along the sweep axis, so after a plane the
// cells that are 0 are exactly the faces where a solid voxel follows an empty one (or
// the outside of the box). Every plane with faces goes to the caller, who runs the
// outline triangulation over the plane's face box.
//
// The solid test and the labels come from a Source (a template parameter, so the cell
// loop has no virtual calls):
//
//   // solid[i] = 1 when the voxel at grid (row, first + i) of plane p is solid, else 0,
//   // for i = 0 .. last - first.
//   void solid_row(Direction d, int p, int row, int first, int last, std::uint8_t* solid);
//   // Called for each row that has face cells after plane p, first and last being the
//   // row's first and last face cell; a labelled source writes the label of every cell
//   // whose cells[col] is 0 (col = first .. last) into the outline's label grid (other
//   // cells of the span may take a value too: the outline reads face cells' labels only).
//   // The plain source does nothing.
//   void label_faces(Direction d, int p, int row, int first, int last, const std::uint8_t* cells);
//
// A source that holds its solid flags as bits may also offer them a grid row at a time:
//
//   bool has_bit_rows() const;
//   // Bit c % 64 of word c / 64 is the solid flag of column c of the row (the row must
//   // stay valid until the next call).
//   const std::uint64_t* solid_bit_row(Direction d, int p, int row);
//   // Optional: the same for the plane a piece starts from, which the sweep reads once
//   // before the piece's own planes.
//   const std::uint64_t* lone_bit_row(Direction d, int p, int row);
//
// The sweep then finds the faces 64 cells at a time from the flags of the plane before,
// and writes only face cells (and resets last plane's): most rows of a plane have none.
//
// and the planes go to a PlaneSink: void operator()(int plane, int x0, int y0, int x1, int y1)
// with the direction's plane coordinate and the face box (columns x0..x1, rows y0..y1).

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "base/diagnostics.h"
#include "outline/outline.h"
#include "stl/face_direction.h"

namespace slicemesh {

// W, H and N of a stack.
struct StackExtent {
    int width = 0;
    int height = 0;
    int count = 0;
};

// The smallest and largest x, y and z of the solid voxels; empty until widened.
struct SolidBox {
    std::array<int, 3> min;
    std::array<int, 3> max{-1, -1, -1};

    explicit SolidBox(StackExtent e) : min{e.width, e.height, e.count} {}
    void widen(int x, int y, int z) {
        widen_axis(0, x);
        widen_axis(1, y);
        widen_axis(2, z);
    }
    void widen_axis(int axis, int value) {
        auto a = static_cast<std::size_t>(axis);
        if (value < min[a]) min[a] = value;
        if (value > max[a]) max[a] = value;
    }
    // Widens to another box of the same stack.
    void widen(const SolidBox& other) {
        if (other.empty()) return;
        for (int axis = 0; axis < 3; ++axis) {
            widen_axis(axis, other.min[static_cast<std::size_t>(axis)]);
            widen_axis(axis, other.max[static_cast<std::size_t>(axis)]);
        }
    }
    bool empty() const { return min[0] > max[0] || min[1] > max[1] || min[2] > max[2]; }
};

// How a direction lays its planes into the grid: the axes (0 x, 1 y, 2 z) behind the grid
// rows and columns, and the reset extent (rows x columns).
struct SweepLayout {
    int sweep_axis;
    int row_axis;
    int column_axis;
    int rows;
    int columns;
};

constexpr SweepLayout sweep_layout(Direction d, StackExtent e) {
    const int size[3] = {e.width, e.height, e.count};
    constexpr int rows_of[3] = {2, 0, 1};     // x planes: rows z; y planes: rows x; z planes: rows y
    constexpr int columns_of[3] = {1, 2, 0};  // x planes: columns y; y planes: columns z; z planes: columns x
    const int a = axis_of(d);
    return {a, rows_of[a], columns_of[a], size[rows_of[a]], size[columns_of[a]]};
}

namespace sweep_detail {

// Resets rows 0..rows-1, columns 0..columns-1 of the work grid to 1 (empty before the
// first plane).
void reset_grid(Outline& outline, int rows, int columns);

// Updates count cells from the solid flags of the current plane: bit 0 of a cell says
// this voxel is empty, bit 1 that the previous one was solid, so a cell becomes 0 exactly
// on a face. Returns the first and last face cell index, or first > last when none.
struct FaceSpan {
    int first;
    int last;
};
FaceSpan update_cells(std::uint8_t* cells, const std::uint8_t* solid, int count);

// Where the planes of a direction lie over the box: its grid rows and columns, and the
// plane of each index in sweep order.
struct SweepBounds {
    SweepLayout layout;
    int row_first, row_last;
    int col_first, col_last;
    int p_min, p_max;
    bool plus;

    SweepBounds(Direction d, StackExtent extent, const SolidBox& box)
        : layout(sweep_layout(d, extent)),
          row_first(box.min[static_cast<std::size_t>(layout.row_axis)]),
          row_last(box.max[static_cast<std::size_t>(layout.row_axis)]),
          col_first(box.min[static_cast<std::size_t>(layout.column_axis)]),
          col_last(box.max[static_cast<std::size_t>(layout.column_axis)]),
          p_min(box.min[static_cast<std::size_t>(layout.sweep_axis)]),
          p_max(box.max[static_cast<std::size_t>(layout.sweep_axis)]),
          plus(is_plus(d)) {}
    int plane(int i) const { return plus ? p_max - i : p_min + i; }
};

// The rows and columns of one plane's faces, handed to the plane sink when there are any.
class FaceBox {
public:
    explicit FaceBox(const SweepLayout& layout) : row_first_(layout.rows), col_first_(layout.columns) {}
    void add_row(int row, int first, int last) {
        if (row_first_ > row) row_first_ = row;
        row_last_ = row;
        if (col_first_ > first) col_first_ = first;
        if (col_last_ < last) col_last_ = last;
    }
    // The plane's coordinate: a plus face lies on the far side of its voxels.
    template <typename PlaneSink>
    void emit(PlaneSink& planes, const SweepBounds& b, int p) const {
        if (row_last_ >= 0) planes(b.plus ? p + 1 : p, col_first_, row_first_, col_last_, row_last_);
    }

private:
    int row_first_, row_last_ = -1;
    int col_first_, col_last_ = -1;
};

}  // namespace sweep_detail

// The planes of a direction in sweep order (from the outside in), first..last being
// indices into that order: index i is plane p_min + i for a minus direction and p_max - i
// for a plus one, p_min..p_max being the box along the sweep axis.
struct SweepPiece {
    Direction d;
    int first;
    int last;
};

// Sweeps the planes of one piece of a direction. The outline's grid must be at least the
// layout's reset extent; solid is scratch of at least the layout's column count plus 8
// bytes. A piece that does not start at the first plane begins from the plane before it,
// which leaves every cell as the whole sweep would have left it (a cell carries only its
// last two planes), so the pieces of a direction can be swept apart.
template <typename Source, typename PlaneSink>
void face_sweep(const SweepPiece& piece, StackExtent extent, const SolidBox& box, Outline& outline, Source& source,
                PlaneSink& planes, std::vector<std::uint8_t>& solid) {
    const Direction d = piece.d;
    const sweep_detail::SweepBounds b(d, extent, box);
    sweep_detail::reset_grid(outline, b.layout.rows, b.layout.columns);
    const int width = b.col_last - b.col_first + 1;
    if (solid.size() < static_cast<std::size_t>(width) + 8) solid.resize(static_cast<std::size_t>(width) + 8);

    if (piece.first > 0) {
        const int p = b.plane(piece.first - 1);
        for (int row = b.row_first; row <= b.row_last; ++row) {
            source.solid_row(d, p, row, b.col_first, b.col_last, solid.data());
            sweep_detail::update_cells(outline.work_row(row) + b.col_first, solid.data(), width);
        }
    }
    for (int i = piece.first; i <= piece.last; ++i) {
        const int p = b.plane(i);
        sweep_detail::FaceBox faces(b.layout);
        for (int row = b.row_first; row <= b.row_last; ++row) {
            source.solid_row(d, p, row, b.col_first, b.col_last, solid.data());
            std::uint8_t* cells = outline.work_row(row) + b.col_first;
            sweep_detail::FaceSpan span = sweep_detail::update_cells(cells, solid.data(), width);
            if (span.first > span.last) continue;
            source.label_faces(d, p, row, b.col_first + span.first, b.col_first + span.last, outline.work_row(row));
            faces.add_row(row, b.col_first + span.first, b.col_first + span.last);
        }
        faces.emit(planes, b, p);
    }
}

// Scratch of the bit sweep: the solid flags of the plane before, a bit row per grid row,
// and the columns of each row that hold last plane's faces.
struct BitSweepScratch {
    std::vector<std::uint64_t> before;
    std::vector<std::array<int, 2>> dirty;  // first > last: none
};

// The bit form of face_sweep, for sources that offer bit rows. scratch must hold
// rows x ceil(columns / 64) words and rows ranges of the layout.
template <typename Source, typename PlaneSink>
void face_sweep_bits(const SweepPiece& piece, StackExtent extent, const SolidBox& box, Outline& outline,
                     Source& source, PlaneSink& planes, BitSweepScratch& scratch) {
    const Direction d = piece.d;
    const sweep_detail::SweepBounds b(d, extent, box);
    sweep_detail::reset_grid(outline, b.layout.rows, b.layout.columns);
    // Solid voxels lie inside the box, so the flags outside its columns are 0.
    const std::size_t g_first = static_cast<std::size_t>(b.col_first) / 64;
    const std::size_t g_last = static_cast<std::size_t>(b.col_last) / 64;
    const std::size_t words = static_cast<std::size_t>(b.layout.columns + 63) / 64;
    const auto before_row = [&](int row) { return scratch.before.data() + static_cast<std::size_t>(row) * words; };
    for (int row = b.row_first; row <= b.row_last; ++row) {
        std::fill(before_row(row) + g_first, before_row(row) + g_last + 1, 0);
        scratch.dirty[static_cast<std::size_t>(row)] = {0, -1};
    }
    if (piece.first > 0) {
        const int p = b.plane(piece.first - 1);
        for (int row = b.row_first; row <= b.row_last; ++row) {
            const std::uint64_t* now;
            if constexpr (requires { source.lone_bit_row(d, p, row); })
                now = source.lone_bit_row(d, p, row);
            else
                now = source.solid_bit_row(d, p, row);
            std::copy(now + g_first, now + g_last + 1, before_row(row) + g_first);
        }
    }
    for (int i = piece.first; i <= piece.last; ++i) {
        const int p = b.plane(i);
        sweep_detail::FaceBox faces(b.layout);
        for (int row = b.row_first; row <= b.row_last; ++row) {
            const std::uint64_t* now = source.solid_bit_row(d, p, row);
            std::uint64_t* before = before_row(row);
            std::uint8_t* cells = outline.work_row(row);
            std::array<int, 2>& dirty = scratch.dirty[static_cast<std::size_t>(row)];
            if (dirty[0] <= dirty[1]) {
                std::fill(cells + dirty[0], cells + dirty[1] + 1, 1);
                dirty = {0, -1};
            }
            int first = -1, last = -1;
            for (std::size_t g = g_first; g <= g_last; ++g) {
                const std::uint64_t found = now[g] & ~before[g];
                before[g] = now[g];
                if (found == 0) continue;
                for (std::uint64_t f = found; f != 0; f &= f - 1)
                    cells[64 * g + static_cast<std::size_t>(std::countr_zero(f))] = 0;
                if (first < 0) first = static_cast<int>(64 * g) + std::countr_zero(found);
                last = static_cast<int>(64 * g) + 63 - std::countl_zero(found);
            }
            if (first < 0) continue;
            dirty = {first, last};
            source.label_faces(d, p, row, first, last, cells);
            faces.add_row(row, first, last);
        }
        faces.emit(planes, b, p);
    }
}

// All the planes a direction sweeps over the box, as one piece.
inline SweepPiece whole_direction(Direction d, const SolidBox& box) {
    const std::size_t a = static_cast<std::size_t>(axis_of(d));
    return {d, 0, box.max[a] - box.min[a]};
}

// Sweeps one whole direction.
template <typename Source, typename PlaneSink>
void face_sweep(Direction d, StackExtent extent, const SolidBox& box, Outline& outline, Source& source,
                PlaneSink& planes, std::vector<std::uint8_t>& solid) {
    face_sweep(whole_direction(d, box), extent, box, outline, source, planes, solid);
}

// The six directions mx..pz cut into pieces of at most 64 planes, in output order. The
// pieces' planes are aligned to multiples of 64, so that each meets a source's block of
// turned planes once.
std::vector<SweepPiece> sweep_pieces(const SolidBox& box);

// The grids of the six sweeps: one per sweep axis, each of its own reset extent, so that a
// long thin stack needs no square grid of its longest side. Allocated before any sweep,
// so a memory failure comes before any output.
class SweepGrids {
public:
    SweepGrids(OutlineForm form, StackExtent extent) {
        std::size_t widest = 0;
        for (std::size_t axis = 0; axis < 3; ++axis) {
            SweepLayout layout = sweep_layout(all_directions[2 * axis], extent);
            grids_[axis] = std::make_unique<Outline>(form, layout.columns, layout.rows);
            widest = std::max(widest, static_cast<std::size_t>(layout.columns));
        }
        try {
            scratch_.resize(widest + 8);
            std::size_t words = 0, rows = 0;
            for (std::size_t axis = 0; axis < 3; ++axis) {
                SweepLayout layout = sweep_layout(all_directions[2 * axis], extent);
                const std::size_t r = static_cast<std::size_t>(layout.rows);
                words = std::max(words, r * ((static_cast<std::size_t>(layout.columns) + 63) / 64));
                rows = std::max(rows, r);
            }
            bits_.before.resize(words);
            bits_.dirty.resize(rows);
        } catch (const std::bad_alloc&) {
            fatal(work_memory_message);
        }
    }
    Outline& of(Direction d) { return *grids_[static_cast<std::size_t>(axis_of(d))]; }
    // The solid flags of one row, for face_sweep.
    std::vector<std::uint8_t>& scratch() { return scratch_; }
    BitSweepScratch& bit_scratch() { return bits_; }

private:
    std::array<std::unique_ptr<Outline>, 3> grids_;  // indexed by sweep axis
    std::vector<std::uint8_t> scratch_;
    BitSweepScratch bits_;
};

// Sweeps one piece and triangulates every plane's faces with the grids' outline form. The
// Surface receives
//   void start_direction(Direction d, Outline& outline);  // before the first plane of the piece
//   void set_plane(int plane);                            // before that plane's triangles
// and the triangles themselves: operator()(xa, ya, xb, yb, xc, yc) in the plain form, with
// a trailing std::int32_t label in the labelled form.
template <typename Source, typename Surface>
void sweep_surface(SweepGrids& grids, StackExtent extent, const SolidBox& box, Source& source, Surface& surface,
                   const SweepPiece& piece) {
    Outline& outline = grids.of(piece.d);
    surface.start_direction(piece.d, outline);
    auto triangulate = [&](auto sink) {
        auto planes = [&](int p, int x0, int y0, int x1, int y1) {
            surface.set_plane(p);
            outline.outline_regions(x0, y0, x1, y1, sink);
        };
        if constexpr (requires { source.solid_bit_row(piece.d, 0, 0); }) {
            if (source.has_bit_rows()) {
                face_sweep_bits(piece, extent, box, outline, source, planes, grids.bit_scratch());
                return;
            }
        }
        face_sweep(piece, extent, box, outline, source, planes, grids.scratch());
    };
    if constexpr (std::is_invocable_v<Surface&, int, int, int, int, int, int, std::int32_t>)
        triangulate(make_labelled_sink(surface));
    else
        triangulate(make_plain_sink(surface));
}

// The six directions in the order mx..pz, each swept whole.
template <typename Source, typename Surface>
void sweep_surface(SweepGrids& grids, StackExtent extent, const SolidBox& box, Source& source, Surface& surface) {
    for (Direction d : all_directions)
        sweep_surface(grids, extent, box, source, surface, whole_direction(d, box));
}

}  // namespace slicemesh
