#include "surface/labelled_source.h"

#include <gtest/gtest.h>

#include <random>

#include "surface/label_store.h"

namespace slicemesh {
namespace {

// A random stack whose solid voxels fill a box that starts and ends off the 64-voxel
// word boundaries, so every path of the source meets partial words.
struct RandomStack {
    StackExtent extent;
    std::vector<std::vector<std::uint8_t>> labels;  // per slice, row-major
    LabelTable shown{};

    // Scattered labels, or (segmented) runs of one label 1 to 40 voxels long, as a
    // segmentation has; the store keeps the rows of the latter as runs.
    RandomStack(StackExtent e, unsigned seed, bool segmented = false, bool solid_block = false) : extent(e) {
        std::mt19937 random(seed);
        for (int v = 0; v < 256; ++v) shown[static_cast<std::size_t>(v)] = random() % 3 != 0 ? 1 : 0;
        shown[0] = 0;
        labels.resize(static_cast<std::size_t>(e.count));
        for (int z = 0; z < e.count; ++z) {
            labels[static_cast<std::size_t>(z)].resize(static_cast<std::size_t>(e.width * e.height));
            for (int y = 0; y < e.height; ++y) {
                std::uint8_t run_label = 0;
                int run_left = 0;
                for (int x = 0; x < e.width; ++x) {
                    if (run_left-- == 0) {
                        run_label = static_cast<std::uint8_t>(random() % 4 == 0 ? 0 : random() % 256);
                        run_left = static_cast<int>(random() % 40);
                    }
                    bool margin = x < 3 || y < 1 || z < 2 || x > e.width - 3;
                    const auto scattered = static_cast<std::uint8_t>(random() % 5 == 0 ? random() % 256 : 0);
                    labels[static_cast<std::size_t>(z)][static_cast<std::size_t>(y * e.width + x)] =
                        margin ? 0 : segmented ? run_label : scattered;
                }
            }
        }
        // A solid block over whole 64 x 64 squares of every turned plane.
        if (solid_block) {
            shown[7] = 1;
            for (int z = 2; z < std::min(e.count, 130); ++z)
                for (int y = 0; y < std::min(e.height, 128); ++y)
                    for (int x = 3; x < std::min(e.width - 2, 131); ++x)
                        labels[static_cast<std::size_t>(z)][static_cast<std::size_t>(y * e.width + x)] = 7;
        }
    }
    std::uint8_t at(int x, int y, int z) const {
        return labels[static_cast<std::size_t>(z)][static_cast<std::size_t>(y * extent.width + x)];
    }
    bool solid(int x, int y, int z) const { return shown[at(x, y, z)] != 0; }
};

// The voxel of grid cell (row, col) of plane p in direction d.
std::array<int, 3> voxel(Direction d, int p, int row, int col) {
    switch (axis_of(d)) {
    case 0: return {p, col, row};
    case 1: return {row, p, col};
    default: return {col, row, p};
    }
}

TEST(LabelledSource, SolidRowsMatchTheLabelsInEveryDirection) {
    struct Case {
        const char* desc;
        StackExtent extent;
        bool segmented;
        bool solid_block = false;
    };
    const Case cases[] = {
        {"bits and both turned caches", {150, 70, 67}, false},
        {"bits, few rows and slices", {130, 5, 3}, false},
        {"narrow: labels only", {20, 70, 66}, false},
        {"rows kept as runs", {150, 70, 67}, true},
        {"narrow rows kept as runs", {50, 30, 9}, true},
        {"squares wholly solid", {150, 140, 135}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        RandomStack s(c.extent, 7, c.segmented, c.solid_block);
        LabelStore store(c.extent, "memory allocation error.");
        SolidBox box(c.extent);
        for (int z = 0; z < c.extent.count; ++z) {
            SliceImage8 slice{c.extent.width, c.extent.height, s.labels[static_cast<std::size_t>(z)]};
            store.add_slice(std::move(slice), s.shown, box, nullptr);
        }
        SolidBox expected(c.extent);
        for (int z = 0; z < c.extent.count; ++z)
            for (int y = 0; y < c.extent.height; ++y)
                for (int x = 0; x < c.extent.width; ++x)
                    if (s.solid(x, y, z)) expected.widen(x, y, z);
        ASSERT_EQ(box.min, expected.min);
        ASSERT_EQ(box.max, expected.max);
        EXPECT_EQ(store.has_solid_bits(), c.extent.width >= 64);

        LabelValues values{};
        LabelledSource source(store, box, s.shown, values);
        std::vector<std::uint8_t> solid(256);
        int mismatches = 0;
        for (Direction d : all_directions) {
            SweepLayout layout = sweep_layout(d, c.extent);
            const int p_min = box.min[static_cast<std::size_t>(layout.sweep_axis)];
            const int p_max = box.max[static_cast<std::size_t>(layout.sweep_axis)];
            const int first = box.min[static_cast<std::size_t>(layout.column_axis)];
            const int last = box.max[static_cast<std::size_t>(layout.column_axis)];
            for (int i = 0; i <= p_max - p_min; ++i) {
                const int p = is_plus(d) ? p_max - i : p_min + i;  // the sweep's order
                for (int row = box.min[static_cast<std::size_t>(layout.row_axis)];
                     row <= box.max[static_cast<std::size_t>(layout.row_axis)]; ++row) {
                    source.solid_row(d, p, row, first, last, solid.data());
                    for (int col = first; col <= last; ++col) {
                        std::array<int, 3> v = voxel(d, p, row, col);
                        if (solid[static_cast<std::size_t>(col - first)] != (s.solid(v[0], v[1], v[2]) ? 1 : 0))
                            ++mismatches;
                    }
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

// Face cells (solid voxels, as the sweep finds them) take their label's value; other
// cells are left alone. When all shown labels share one value, the whole span takes it
// without a lookup (the outline reads the labels of face cells only).
TEST(LabelledSource, FaceCellsTakeTheirLabelsValue) {
    const StackExtent e{70, 40, 12};
    RandomStack s(e, 11);
    LabelStore store(e, "memory allocation error.");
    SolidBox box(e);
    for (int z = 0; z < e.count; ++z)
        store.add_slice(SliceImage8{e.width, e.height, s.labels[static_cast<std::size_t>(z)]}, s.shown, box, nullptr);
    for (const bool one_value : {false, true}) {
        SCOPED_TRACE(one_value ? "one value for every shown label" : "a value per label");
        LabelValues values;
        for (int v = 0; v < 256; ++v)
            values[static_cast<std::size_t>(v)] = one_value && s.shown[static_cast<std::size_t>(v)] ? 0x8123 : 0x8000 + 3 * v;
        LabelledSource source(store, box, s.shown, values);
        for (Direction d : all_directions) {
            SCOPED_TRACE(suffix(d));
            SweepLayout layout = sweep_layout(d, e);
            Outline outline(OutlineForm::labelled, layout.columns, layout.rows);
            source.use_outline(outline);
            // A plane and row inside the stack's filled part (x 3 on, z 2 on).
            const int p = 5, row = axis_of(d) == 1 ? 10 : 5;
            std::vector<std::uint8_t> cells(static_cast<std::size_t>(layout.columns) + 8, 1);
            int faces = 0;
            for (int col = 0; col < layout.columns; ++col) {
                std::array<int, 3> v = voxel(d, p, row, col);
                if (s.solid(v[0], v[1], v[2])) cells[static_cast<std::size_t>(col)] = 0, ++faces;
            }
            ASSERT_GT(faces, 1);
            std::fill_n(outline.label_row(row), layout.columns, -1);
            source.label_faces(d, p, row, 0, layout.columns - 1, cells.data());
            for (int col = 0; col < layout.columns; ++col) {
                std::array<int, 3> v = voxel(d, p, row, col);
                const bool face = cells[static_cast<std::size_t>(col)] == 0;
                std::int32_t want = one_value ? 0x8123 : face ? values[s.at(v[0], v[1], v[2])] : -1;
                EXPECT_EQ(outline.label_row(row)[col], want) << col;
            }
        }
    }
}

TEST(LabelStore, SmallerSlicesArePaddedAndLargerOnesKeptAsRead) {
    const StackExtent e{3, 2, 2};
    LabelStore store(e, "memory allocation error.");
    SolidBox box(e);
    std::array<bool, 256> present{};
    LabelTable shown{};
    shown[5] = 1;
    store.add_slice(SliceImage8{3, 2, {1, 2, 3, 4, 5, 6}}, shown, box, &present);
    store.add_slice(SliceImage8{1, 1, {7}}, shown, box, &present);
    const std::uint8_t expected[2][6] = {{1, 2, 3, 4, 5, 6}, {7, 0, 0, 0, 0, 0}};
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(store.label(x, y, z), expected[z][y * 3 + x]);
    EXPECT_EQ(box.min, (std::array<int, 3>{1, 1, 0}));
    EXPECT_EQ(box.max, (std::array<int, 3>{1, 1, 0}));
    for (int v = 0; v < 256; ++v) EXPECT_EQ(present[static_cast<std::size_t>(v)], v <= 7) << v;
}

// Rows are kept as runs or as they are, whichever is smaller; every way must read back
// the labels given, one at a time and whole.
TEST(LabelStore, PackedRowsReadBackAsGiven) {
    const int w = 200;
    std::mt19937 random(5);
    std::vector<std::vector<std::uint8_t>> rows;
    rows.push_back(std::vector<std::uint8_t>(w, 0));                    // one run
    rows.push_back(std::vector<std::uint8_t>(w, 255));                  // one run, top label
    std::vector<std::uint8_t> few(w, 3);
    std::fill(few.begin() + 40, few.begin() + 41, 9);                   // a run of one voxel
    std::fill(few.begin() + 150, few.end(), 7);                         // a run to the end
    rows.push_back(few);
    std::vector<std::uint8_t> many(w);                                  // 50 runs: above the linear scan
    for (int x = 0; x < w; ++x) many[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(x / 4 % 3);
    rows.push_back(many);
    std::vector<std::uint8_t> noise(w);                                 // more runs than fit: kept as is
    for (auto& v : noise) v = static_cast<std::uint8_t>(random() % 7);  // no 7: only one row is shown
    rows.push_back(noise);
    std::vector<std::uint8_t> edge(w);                                  // just at the room limit
    for (int x = 0; x < w; ++x) edge[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(x / 3 % 2);
    rows.push_back(edge);

    const StackExtent e{w, static_cast<int>(rows.size()), 2};
    LabelStore store(e, "memory allocation error.");
    SolidBox box(e);
    LabelTable shown{};
    shown[7] = 1;
    for (int z = 0; z < e.count; ++z) {
        std::vector<std::uint8_t> samples;
        for (const auto& r : rows) samples.insert(samples.end(), r.begin(), r.end());
        store.add_slice(SliceImage8{e.width, e.height, samples}, shown, box, nullptr);
    }
    std::vector<std::uint8_t> unpacked(w);
    for (int z = 0; z < e.count; ++z)
        for (int y = 0; y < e.height; ++y) {
            const auto& want = rows[static_cast<std::size_t>(y)];
            for (int x = 0; x < w; ++x) ASSERT_EQ(store.label(x, y, z), want[static_cast<std::size_t>(x)]) << x << " " << y;
            store.unpack_row(y, z, unpacked.data());
            EXPECT_EQ(unpacked, want) << y;
        }
    EXPECT_EQ(box.min, (std::array<int, 3>{150, 2, 0}));
    EXPECT_EQ(box.max, (std::array<int, 3>{199, 2, 1}));
}

}  // namespace
}  // namespace slicemesh
