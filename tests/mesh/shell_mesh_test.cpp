// The mesh of random and hand-made stacks: closed, outward, 2-manifold by vertex index,
// free of T-junctions and slivers, with the exact voxel volume; its STL form still
// closed after equal points are merged.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "mesh/mesh_files.h"
#include "mesh/shell_mesh.h"
#include "tests/mesh/mesh_check.h"
#include "tests/mesh/stl_facts.h"
#include "tests/support/temp_dir.h"

namespace slicemesh {
namespace {

// A w x h x n label stack in x-fastest order; every label starts at 0, which no test here counts
// as solid.
struct Stack {
    int w, h, n;
    std::vector<std::uint16_t> labels;  // (z * h + y) * w + x

    Stack(int w_, int h_, int n_) : w(w_), h(h_), n(n_), labels(static_cast<std::size_t>(w_ * h_ * n_), 0) {}
    std::uint16_t& at(int x, int y, int z) { return labels[static_cast<std::size_t>((z * h + y) * w + x)]; }
};

// Feeds the stack to LabelVolume one z slice at a time, each slice copied from the contiguous w*h
// run at offset z*w*h.
LabelVolume volume_of(const Stack& s) {
    LabelVolume v({s.w, s.h, s.n});
    for (int z = 0; z < s.n; ++z) {
        SliceImage16 slice{s.w, s.h, {}};
        slice.samples.assign(s.labels.begin() + static_cast<std::ptrdiff_t>(z) * s.w * s.h,
                             s.labels.begin() + static_cast<std::ptrdiff_t>(z + 1) * s.w * s.h);
        v.add_slice(slice);
    }
    return v;
}

// A lookup table over every 16-bit label, holding 1 for each label counted as solid.
std::vector<std::uint8_t> solid_of(std::initializer_list<int> labels) {
    std::vector<std::uint8_t> solid(65536, 0);
    for (int l : labels) solid[static_cast<std::size_t>(l)] = 1;
    return solid;
}

// The union of the boxes of all solid labels, passed to build_shell_mesh together with the solid
// table.
VoxelBox box_of(const LabelVolume& v, const std::vector<std::uint8_t>& solid) {
    VoxelBox box;
    for (int l = 0; l < 65536; ++l)
        if (solid[static_cast<std::size_t>(l)]) box.unite(v.box_of(static_cast<std::uint16_t>(l)));
    return box;
}

test::MeshFacts facts_of(const Mesh& mesh) {
    std::vector<std::array<std::int32_t, 3>> points;
    for (const auto& v : mesh.vertices) points.push_back(v.point);
    std::vector<std::array<std::uint32_t, 3>> triangles;
    std::vector<std::array<int, 3>> normals;
    for (const auto& t : mesh.triangles) {
        triangles.push_back(t.v);
        std::array<int, 3> n{};
        // dir gives the axis as dir / 2 and the sign in its low bit: dir 5 is axis 2 with +1, and
        // dir 0 is axis 0 with -1.
        n[static_cast<std::size_t>(t.dir / 2)] = (t.dir & 1) ? 1 : -1;
        normals.push_back(n);
    }
    return test::check_mesh(points, triangles, normals);
}

// The number of voxels whose label is solid, which is the exact volume in voxel units.
long count_solid(const Stack& s, const std::vector<std::uint8_t>& solid) {
    long n = 0;
    for (auto l : s.labels) n += solid[l];
    return n;
}

// Checks the mesh of one shell and returns it.
Mesh expect_closed(const Stack& s, const std::vector<std::uint8_t>& solid) {
    const LabelVolume v = volume_of(s);
    Mesh mesh = build_shell_mesh(v, solid, box_of(v, solid));
    const test::MeshFacts f = facts_of(mesh);
    EXPECT_EQ(f.open_edges, 0);
    EXPECT_EQ(f.crowded_edges, 0);
    EXPECT_EQ(f.same_way_pairs, 0);
    EXPECT_EQ(f.against_normal, 0);
    EXPECT_EQ(f.zero_area, 0);
    EXPECT_EQ(f.t_junctions, 0);
    // Mesh points are in half-voxel units, so one voxel has volume 8 and volume6 48; a shell of
    // two voxels must give 96.
    EXPECT_EQ(f.volume6, 8 * 6 * count_solid(s, solid));  // half-voxel units
    return mesh;
}

// The same shell written as STL and read back: closed after merging equal points, with
// the volume within what the separating moves account for.
void expect_closed_stl(const Stack& s, const std::vector<std::uint8_t>& solid, const Mesh& mesh) {
    test::TempDir dir;
    const std::string path = dir.file("shell.stl");
    write_mesh_stl(mesh, MeshPlacement{}, LabelLook{}, path);
    const test::StlFacts f = test::stl_facts(test::parse_binary_stl(test::read_file(path)));
    EXPECT_EQ(f.open_edges, 0);
    EXPECT_EQ(f.crowded_edges, 0);
    EXPECT_EQ(f.same_way_pairs, 0);
    EXPECT_EQ(f.against_normal, 0);
    // A vertex moved by d changes the volume by d . (area vector of each of its facets) / 3.
    double bound = 1e-9;
    for (const MeshTriangle& t : mesh.triangles) {
        std::array<std::array<double, 3>, 3> p{};
        int moved = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            const MeshVertex& v = mesh.vertices[t.v[k]];
            // Halving converts half-voxel units to voxel units so the volume compares with
            // count_solid.
            for (std::size_t a = 0; a < 3; ++a) p[k][a] = v.point[a] * 0.5;
            // A vertex counts as moved when any component of its lean is nonzero.
            moved += v.lean != std::array<std::int8_t, 3>{};
        }
        const std::array<double, 3> u{p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const std::array<double, 3> w{p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const double area = 0.5 * std::sqrt(std::pow(u[1] * w[2] - u[2] * w[1], 2) + std::pow(u[2] * w[0] - u[0] * w[2], 2) +
                                            std::pow(u[0] * w[1] - u[1] * w[0], 2));
        // The bound treats each moved vertex's shift as at most sheet_gap*sqrt(3) long, worth at
        // most that times the facet area over 3; the 1.01 factor and the 1e-9 start leave room for
        // floating-point rounding.
        bound += moved * sheet_gap * std::sqrt(3.0) * area / 3 * 1.01;
    }
    EXPECT_NEAR(f.volume, static_cast<double>(count_solid(s, solid)), bound);
}

// Sides of 2 to 8 voxels, one to three labels, and each voxel filled with a chance of 30 to 79
// percent, taking a label from 1 to labels.
Stack random_stack(std::mt19937& random) {
    Stack s(2 + static_cast<int>(random() % 7), 2 + static_cast<int>(random() % 7), 2 + static_cast<int>(random() % 7));
    const unsigned labels = 1 + random() % 3;
    const unsigned fill = 30 + random() % 50;
    for (auto& l : s.labels) l = (random() % 100 < fill) ? static_cast<std::uint16_t>(1 + random() % labels) : 0;
    return s;
}

TEST(ShellMesh, RandomStacksAreClosedOutwardAndExact) {
    // The fixed seed keeps the 80 rounds reproducible; each round meshes all three labels together
    // and label 1 alone.
    std::mt19937 random(12);
    for (int round = 0; round < 80; ++round) {
        SCOPED_TRACE(round);
        const Stack s = random_stack(random);
        const auto all = solid_of({1, 2, 3});
        expect_closed_stl(s, all, expect_closed(s, all));
        const auto one = solid_of({1});
        expect_closed_stl(s, one, expect_closed(s, one));
    }
}

// Every solid voxel has exactly one label, so the per-label volume6 values must add up to the
// volume of the union.
TEST(ShellMesh, PerLabelShellsAreClosedAndAddUpToTheUnion) {
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const Stack s = random_stack(random);
        std::int64_t sum6 = 0;
        for (int label = 1; label <= 3; ++label) {
            const Mesh mesh = expect_closed(s, solid_of({label}));
            sum6 += facts_of(mesh).volume6;
        }
        EXPECT_EQ(sum6, 8 * 6 * count_solid(s, solid_of({1, 2, 3})));
    }
}

TEST(ShellMesh, CheckerboardsAreClosed) {
    for (int size : {2, 3, 5}) {
        // The height is size+1 so the box is not a cube; for size 2 the 2x3x2 stack has 6 solid
        // voxels, each its own shell with characteristic 2.
        Stack s(size, size + 1, size);
        for (int z = 0; z < s.n; ++z)
            for (int y = 0; y < s.h; ++y)
                for (int x = 0; x < s.w; ++x) s.at(x, y, z) = (x + y + z) % 2;
        const Mesh mesh = expect_closed(s, solid_of({1}));
        expect_closed_stl(s, solid_of({1}), mesh);
        // Every voxel touches the others only along edges or at corners: one cube each.
        const auto euler = facts_of(mesh).euler;
        EXPECT_EQ(static_cast<long>(euler.size()), count_solid(s, solid_of({1})));
        for (long e : euler) EXPECT_EQ(e, 2);
    }
}

TEST(ShellMesh, VoxelsTouchingAlongAnEdgeOrAtACornerGetSeparateSheets) {
    struct Case {
        const char* desc;
        std::vector<std::array<int, 3>> voxels;
        std::size_t shells;
        bool split_edge = false;  // an edge shared end to end by two sheets gets middle vertices
    };
    const std::vector<Case> cases = {
        {"edge", {{0, 0, 0}, {1, 1, 0}}, 2},
        {"corner", {{0, 0, 0}, {1, 1, 1}}, 2},
        {"three round an edge", {{0, 0, 0}, {1, 1, 0}, {1, 0, 1}}, 3},
        {"L with a corner voxel", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}}, 2},
        // Two voxels along an edge, joined below and above: one sheet at both ends of it.
        {"pinched edge",
         {{0, 0, 1}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 2}, {0, 1, 2}, {1, 1, 2}},
         1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        // Every case fits in a 2x2x3 stack, with voxels given as x, y, z.
        Stack s(2, 2, 3);
        for (const auto& v : c.voxels) s.at(v[0], v[1], v[2]) = 1;
        const Mesh mesh = expect_closed(s, solid_of({1}));
        expect_closed_stl(s, solid_of({1}), mesh);
        EXPECT_EQ(facts_of(mesh).euler.size(), c.shells);
        bool middle = false;
        // In half-voxel units every voxel corner has even coordinates, so an odd coordinate marks
        // a vertex added in the middle of a split edge.
        for (const MeshVertex& v : mesh.vertices) middle = middle || (v.point[0] | v.point[1] | v.point[2]) & 1;
        EXPECT_EQ(middle, c.split_edge);
    }
}

// Each tunnel clears the column at x = 1 + 2k, y = 2 through every z. For k up to 2 the columns
// sit at x = 1, 3 and 5, with solid between them and on both sides. The genus therefore equals the
// tunnel count, and V - E + F = 2 - 2g.
TEST(ShellMesh, BlockWithTunnelsHasEulerCharacteristicTwoMinusTwiceTheTunnels) {
    for (int tunnels = 0; tunnels <= 3; ++tunnels) {
        SCOPED_TRACE(tunnels);
        Stack s(9, 5, 4);
        for (auto& l : s.labels) l = 1;
        for (int k = 0; k < tunnels; ++k)
            for (int z = 0; z < s.n; ++z) s.at(1 + 2 * k, 2, z) = 0;
        const Mesh mesh = expect_closed(s, solid_of({1}));
        ASSERT_EQ(facts_of(mesh).euler.size(), 1u);
        EXPECT_EQ(facts_of(mesh).euler[0], 2 - 2 * tunnels);
    }
}

// The surface around the hollow centre voxel shares no vertex with the outer surface, so
// check_mesh finds two shells, each a sphere with characteristic 2.
TEST(ShellMesh, OneVoxelHoleIsAnInwardShellOfItsOwn) {
    Stack s(3, 3, 3);
    for (auto& l : s.labels) l = 1;
    s.at(1, 1, 1) = 0;
    const Mesh mesh = expect_closed(s, solid_of({1}));
    const auto euler = facts_of(mesh).euler;
    EXPECT_EQ(euler, (std::vector<long>{2, 2}));
}

TEST(ShellMesh, LargeFlatFacesKeepFewFacets) {
    // A 20 x 20 x 20 cube: six faces, no corner of another rectangle on any side.
    Stack s(20, 20, 20);
    for (auto& l : s.labels) l = 1;
    const Mesh mesh = expect_closed(s, solid_of({1}));
    // Each face must be a single rectangle of two triangles, so the 6 faces give 12 triangles and
    // the 8 cube corners are the only vertices.
    EXPECT_EQ(mesh.triangles.size(), 12u);
    EXPECT_EQ(mesh.vertices.size(), 8u);
}

}  // namespace
}  // namespace slicemesh
