// The two stacks of a cut view: loading, bounds and grey mode, and the exposed-face
// sweeps checked against a brute-force answer over every split row.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <tuple>

#include "surface/twin_stacks.h"
#include "surface/twin_sweep.h"
#include "tests/support/fatal_text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/voxel_model.h"

namespace slicemesh {
namespace {

using test::fatal_text;
using test::TempDir;
using test::VoxelModel;

// A table that shows exactly the given labels in (v, 2v, 3v) modulo 256, or grey (v, v, v).
ColourTable table_of(std::initializer_list<int> labels, bool grey = false) {
    // Colours wrap modulo 256 through the uint8_t casts; label 200 gets green 400 − 256 = 144 and
    // blue 600 − 512 = 88.
    ColourTable t;
    for (int v : labels) {
        const std::size_t i = static_cast<std::size_t>(v);
        t.shown[i] = 1;
        t.red[i] = static_cast<std::uint8_t>(v);
        t.green[i] = static_cast<std::uint8_t>(grey ? v : 2 * v);
        t.blue[i] = static_cast<std::uint8_t>(grey ? v : 3 * v);
    }
    return t;
}

// A stack written into its own folder of dir.
struct WrittenStack {
    std::string directory;
    std::string name_file;
    // The folder and name-file string, in the order load_twin_stacks takes them.
    StackArguments args() const { return {directory, name_file}; }
};
// Makes dir/name, writes the model there, and keeps whatever name-file string VoxelModel::write
// returns.
WrittenStack write_model(const TempDir& dir, const std::string& name, const VoxelModel& m) {
    std::filesystem::path folder = dir.path() / name;
    std::filesystem::create_directories(folder);
    return {folder.string(), m.write(folder.string())};
}
// "-" for both the directory and the name file stands for a missing stack.
const StackArguments missing{"-", "-"};

VoxelModel random_model(std::mt19937& rng, int w, int h, int n, int labels) {
    VoxelModel m(w, h, n);
    // About a third of the voxels draw rng() % labels, which may itself be 0; all others stay 0.
    for (auto& v : m.labels) v = static_cast<std::uint8_t>(rng() % 3 == 0 ? rng() % labels : 0);
    return m;
}

// The box is the union of shown voxels over both stacks: (1, 1, 1) from a and (5, 4, 3) from b.
TEST(TwinStacks, BoxAndGreyModeCoverBothStacks) {
    TempDir dir;
    VoxelModel a(6, 5, 4), b(6, 5, 4);
    a.at(1, 1, 1) = 3;
    a.at(4, 2, 1) = 9;  // not shown by its table: outside the box
    b.at(5, 4, 3) = 2;
    const WrittenStack sa = write_model(dir, "a", a), sb = write_model(dir, "b", b);
    struct Case {
        const char* desc;
        ColourTable first, second;
        bool grey;
    };
    ColourTable unused_colour = table_of({3}, true);
    // Label 200 has a non-grey colour, but no voxel holds it, so grey must stay true.
    unused_colour.shown[200] = 1;  // shown but in no voxel: does not count
    unused_colour.red[200] = 1;
    const Case cases[] = {
        {"grey labels", table_of({3}, true), table_of({2}, true), true},
        {"a colour label of stack 2", table_of({3}, true), table_of({2}), false},
        {"a colour label that occurs in no voxel", unused_colour, table_of({2}, true), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        // grey starts true and load_twin_stacks may only clear it.
        bool grey = true;
        TwinStacks s = load_twin_stacks(sa.args(), sb.args(), c.first, c.second, grey);
        EXPECT_EQ(grey, c.grey);
        EXPECT_EQ(s.box.min, (std::array<int, 3>{1, 1, 1}));
        EXPECT_EQ(s.box.max, (std::array<int, 3>{5, 4, 3}));
        // Two different stacks never share one store.
        EXPECT_NE(s.sides[0].store, s.sides[1].store);
    }
}

TEST(TwinStacks, AMissingStackIsEmptyOrOneSolidBlockOfLabelZero) {
    TempDir dir;
    VoxelModel a(6, 5, 4);
    a.at(2, 3, 1) = 7;
    const WrittenStack sa = write_model(dir, "a", a);
    ColourTable zero_solid = table_of({0}, true);
    ColourTable zero_red = table_of({0});
    // Red 255 with green and blue 0 is not grey, so this case clears grey.
    zero_red.red[0] = 255;
    ColourTable nothing = table_of({});
    struct Case {
        const char* desc;
        bool first_missing;
        const ColourTable& missing_table;
        bool full_box, grey;
    };
    const Case cases[] = {
        {"stack 1 missing, label 0 empty", true, nothing, false, true},
        {"stack 2 missing, label 0 empty", false, nothing, false, true},
        {"stack 1 missing, label 0 solid", true, zero_solid, true, true},
        {"stack 2 missing, label 0 solid and red", false, zero_red, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        bool grey = true;
        const ColourTable given = table_of({7}, true);
        TwinStacks s = c.first_missing ? load_twin_stacks(missing, sa.args(), c.missing_table, given, grey)
                                       : load_twin_stacks(sa.args(), missing, given, c.missing_table, grey);
        EXPECT_EQ(grey, c.grey);
        EXPECT_EQ(s.sides[c.first_missing ? 0 : 1].store, nullptr);
        EXPECT_EQ(s.box.min, c.full_box ? (std::array<int, 3>{0, 0, 0}) : (std::array<int, 3>{2, 3, 1}));
        EXPECT_EQ(s.box.max, c.full_box ? (std::array<int, 3>{5, 4, 3}) : (std::array<int, 3>{2, 3, 1}));
    }
    bool grey = true;
    // When both tables show nothing, no voxel is solid and loading fails.
    EXPECT_EQ(fatal_text([&] { load_twin_stacks(missing, sa.args(), nothing, nothing, grey); }), "no solid object.\n");
}

TEST(TwinStacks, TheSameDirectoryAndNameFileAreReadOnce) {
    TempDir dir;
    VoxelModel a(70, 3, 2);
    a.at(65, 1, 1) = 4;
    a.at(3, 2, 0) = 5;
    const WrittenStack sa = write_model(dir, "a", a);
    bool grey = true;
    // Equal tables share the whole store; different ones share the labels only.
    TwinStacks same = load_twin_stacks(sa.args(), sa.args(), table_of({4}), table_of({4}), grey);
    EXPECT_EQ(same.sides[0].store, same.sides[1].store);
    TwinStacks two_tables = load_twin_stacks(sa.args(), sa.args(), table_of({4}), table_of({5}), grey);
    EXPECT_NE(two_tables.sides[0].store, two_tables.sides[1].store);
    // Labels 4 at (65, 1, 1) and 5 at (3, 2, 0) give min (3, 1, 0) and max (65, 2, 1).
    EXPECT_TRUE(two_tables.sides[0].store->shares_labels(*two_tables.sides[1].store));
    EXPECT_EQ(two_tables.box.min, (std::array<int, 3>{3, 1, 0}));
    EXPECT_EQ(two_tables.box.max, (std::array<int, 3>{65, 2, 1}));
    // Another name file for the same directory reads the stack again.
    const std::string inline_names = "-z0000.tif z0001.tif";
    TwinStacks reread =
        load_twin_stacks(sa.args(), {sa.directory, inline_names}, table_of({4}), table_of({4}), grey);
    EXPECT_FALSE(reread.sides[0].store->shares_labels(*reread.sides[1].store));
}

TEST(TwinStacks, RefusesGridsThatDifferOrThatTheOutlineCannotCarry) {
    TempDir dir;
    // fewer has one slice against a's two; wide is 32768 pixels across.
    VoxelModel a(4, 3, 2), fewer(4, 3, 1), wide(32768, 1, 1);
    a.at(0, 0, 0) = 1;
    const WrittenStack sa = write_model(dir, "a", a), sf = write_model(dir, "f", fewer), sw = write_model(dir, "w", wide);
    const ColourTable t = table_of({1});
    bool grey = true;
    // A slice count that differs gives the pixel-number error.
    EXPECT_EQ(fatal_text([&] { load_twin_stacks(sa.args(), sf.args(), t, t, grey); }), "bad pixel number.\n");
    // A 32768-wide stack is refused as too large.
    EXPECT_EQ(fatal_text([&] { load_twin_stacks(sa.args(), sw.args(), t, t, grey); }), "too large stack.\n");
    // Stack 1 is refused before stack 2's list is even read.
    EXPECT_EQ(fatal_text([&] { load_twin_stacks(sw.args(), {"/nowhere", "/nowhere/names"}, t, t, grey); }),
              "too large stack.\n");
    // The size check applies even when stack 1 is missing.
    EXPECT_EQ(fatal_text([&] { load_twin_stacks(missing, sw.args(), t, t, grey); }), "too large stack.\n");
}

// What a sweep must draw: per (plane, colour key), twice the area of the face cells.
using FaceAreas = std::map<std::tuple<int, std::int32_t>, long>;

struct TwinModel {
    const VoxelModel* stack[2];  // null: missing
    const ColourTable* table[2];
    // Rows y < split come from side 0 and the rest from side 1.
    int split;

    int side(int y) const { return y < split ? 0 : 1; }
    // The grid shape comes from whichever stack is present: with stack[0] null, index 1 is used.
    bool inside(int x, int y, int z) const { return stack[0 + (stack[0] == nullptr)]->inside(x, y, z); }
    std::uint8_t label(int x, int y, int z) const {
        const VoxelModel* m = stack[side(y)];
        // A missing stack reads as label 0 everywhere, so its table's shown[0] alone decides
        // whether that side is one solid block.
        return m ? m->at(x, y, z) : 0;
    }
    bool solid(int x, int y, int z) const {
        return inside(x, y, z) && table[side(y)]->shown[label(x, y, z)] != 0;
    }
    std::int32_t key(int x, int y, int z) const {
        const ColourTable& t = *table[side(y)];
        const std::uint8_t v = label(x, y, z);
        // Packs red into the low byte, then green, then blue. For label 2 with table_of that is 2
        // | 4 << 8 | 6 << 16 = 394242.
        return t.red[v] | t.green[v] << 8 | t.blue[v] << 16;
    }
    // The faces of direction d (axis, plus) seen by a sweep towards the viewer.
    FaceAreas faces(int axis, bool plus, const VoxelModel& shape) const {
        FaceAreas areas;
        for (int z = 0; z < shape.count; ++z)
            for (int y = 0; y < shape.height; ++y)
                for (int x = 0; x < shape.width; ++x) {
                    std::array<int, 3> n{x, y, z};
                    // The neighbour on the side the face looks toward; that neighbour must not be
                    // solid.
                    n[static_cast<std::size_t>(axis)] += plus ? 1 : -1;
                    if (!solid(x, y, z) || solid(n[0], n[1], n[2])) continue;
                    const int at = std::array<int, 3>{x, y, z}[static_cast<std::size_t>(axis)];
                    // A plus face sits on plane at + 1, and each unit cell adds 2 to the
                    // twice-area total.
                    areas[{plus ? at + 1 : at, key(x, y, z)}] += 2;
                }
        return areas;
    }
};

// Collects twice the triangle areas per (plane, key) and checks that every triangle lies
// on a face cell of its key.
struct AreaFaces {
    const TwinModel& model;
    int axis;
    bool plus;
    FaceAreas areas;
    // The sweep calls set_plane before sending the triangles of each plane.
    int plane = 0;

    void set_plane(int p) { plane = p; }
    void operator()(int xa, int ya, int xb, int yb, int xc, int yc, std::int32_t key) {
        // Twice the signed area of the 2D triangle; a zero value means a degenerate triangle.
        const long cross = long(xb - xa) * (yc - ya) - long(yb - ya) * (xc - xa);
        ASSERT_NE(cross, 0);
        areas[{plane, key}] += std::labs(cross);
        const int cu = xa + xb + xc, cv = ya + yb + yc;  // three times the centroid
        // Three times the centroid of lattice corners is an integer; a multiple of 3 means the
        // centroid sits on a cell border line, where no single cell can be tested.
        if (cu % 3 == 0 || cv % 3 == 0) return;          // on a cell border
        const Direction d = all_directions[static_cast<std::size_t>(2 * axis + plus)];
        // The voxel behind a plus face lies one plane back, at plane − 1.
        const std::array<int, 3> v = corner_xyz(d, plus ? plane - 1 : plane, cu / 3, cv / 3);
        EXPECT_TRUE(model.solid(v[0], v[1], v[2])) << v[0] << " " << v[1] << " " << v[2];
        EXPECT_EQ(model.key(v[0], v[1], v[2]), key);
    }
};

void expect_sweeps_match(const TwinStacks& stacks, TwinModel model, const VoxelModel& shape) {
    TwinSweep sweep(stacks);
    // Splits run from −2 to height + 2. The model clamps them to 0..height, while the sweep gets
    // them unclamped, so out-of-range splits must act like the nearest end.
    for (int split = -2; split <= shape.height + 2; ++split) {
        model.split = std::clamp(split, 0, shape.height);
        for (int axis = 0; axis < 3; ++axis)
            for (bool plus : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "split " << split << " axis " << axis << " plus " << plus);
                AreaFaces faces{model, axis, plus, {}};
                sweep.face_sweep(axis, plus, split, faces);
                EXPECT_EQ(faces.areas, model.faces(axis, plus, shape));
            }
    }
}

TEST(TwinSweep, FacesFollowTheStackOfEachVoxelAtEverySplitRow) {
    std::mt19937 rng(5);
    struct Case {
        const char* desc;
        int w, h, n;
    };
    const Case cases[] = {{"narrow: labels only", 9, 7, 6}, {"wide: solid bits", 70, 6, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        TempDir dir;
        VoxelModel a = random_model(rng, c.w, c.h, c.n, 6), b = random_model(rng, c.w, c.h, c.n, 6);
        const WrittenStack sa = write_model(dir, "a", a), sb = write_model(dir, "b", b);
        const ColourTable ta = table_of({1, 2, 3, 4}), tb = table_of({2, 3, 5});
        bool grey = true;
        TwinStacks stacks = load_twin_stacks(sa.args(), sb.args(), ta, tb, grey);
        // The split given here is only a starting value; expect_sweeps_match overwrites it for
        // each row.
        expect_sweeps_match(stacks, {{&a, &b}, {&ta, &tb}, 0}, a);
        // The same volume through two tables.
        TwinStacks same = load_twin_stacks(sa.args(), sa.args(), ta, tb, grey);
        // One store read once, seen through two tables on the two sides of the split.
        expect_sweeps_match(same, {{&a, &a}, {&ta, &tb}, 0}, a);
    }
}

// With label 0 shown, the missing side is solid everywhere within the grid and takes label 0's
// colour key.
TEST(TwinSweep, AMissingStackWithLabelZeroShownIsASolidBlock) {
    std::mt19937 rng(9);
    TempDir dir;
    VoxelModel a = random_model(rng, 8, 6, 5, 4);
    const WrittenStack sa = write_model(dir, "a", a);
    const ColourTable ta = table_of({1, 2}), zero = table_of({0});
    bool grey = true;
    TwinStacks first_missing = load_twin_stacks(missing, sa.args(), zero, ta, grey);
    expect_sweeps_match(first_missing, {{nullptr, &a}, {&zero, &ta}, 0}, a);
    TwinStacks second_missing = load_twin_stacks(sa.args(), missing, ta, zero, grey);
    expect_sweeps_match(second_missing, {{&a, nullptr}, {&ta, &zero}, 0}, a);
}

}  // namespace
}  // namespace slicemesh
