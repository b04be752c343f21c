// The mesh of random and hand-made stacks: closed, outward, 2-manifold by vertex index,
// free of T-junctions and slivers, with the exact voxel volume.

#include <gtest/gtest.h>

#include <random>

#include "mesh/shell_mesh.h"
#include "tests/mesh/mesh_check.h"

namespace slicemesh {
namespace {

struct Stack {
    int w, h, n;
    std::vector<std::uint16_t> labels;  // (z * h + y) * w + x
    std::uint16_t& at(int x, int y, int z) { return labels[static_cast<std::size_t>((z * h + y) * w + x)]; }
};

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

std::vector<std::uint8_t> solid_of(std::initializer_list<int> labels) {
    std::vector<std::uint8_t> solid(65536, 0);
    for (int l : labels) solid[static_cast<std::size_t>(l)] = 1;
    return solid;
}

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
        n[static_cast<std::size_t>(t.dir / 2)] = (t.dir & 1) ? 1 : -1;
        normals.push_back(n);
    }
    return test::check_mesh(points, triangles, normals);
}

long count_solid(const Stack& s, const std::vector<std::uint8_t>& solid) {
    long n = 0;
    for (auto l : s.labels) n += solid[l];
    return n;
}

void expect_closed(const Stack& s, const std::vector<std::uint8_t>& solid) {
    const LabelVolume v = volume_of(s);
    const Mesh mesh = build_shell_mesh(v, solid, box_of(v, solid));
    const test::MeshFacts f = facts_of(mesh);
    EXPECT_EQ(f.open_edges, 0);
    EXPECT_EQ(f.crowded_edges, 0);
    EXPECT_EQ(f.same_way_pairs, 0);
    EXPECT_EQ(f.against_normal, 0);
    EXPECT_EQ(f.zero_area, 0);
    EXPECT_EQ(f.t_junctions, 0);
    EXPECT_EQ(f.volume6, 8 * 6 * count_solid(s, solid));  // half-voxel units
}

TEST(ShellMesh, RandomStacksAreClosedOutwardAndExact) {
    std::mt19937 random(12);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        Stack s{2 + static_cast<int>(random() % 7), 2 + static_cast<int>(random() % 7), 2 + static_cast<int>(random() % 7), {}};
        s.labels.resize(static_cast<std::size_t>(s.w * s.h * s.n));
        const int labels = 1 + static_cast<int>(random() % 3);
        const unsigned fill = 30 + random() % 50;
        for (auto& l : s.labels) l = (random() % 100 < fill) ? static_cast<std::uint16_t>(1 + random() % static_cast<unsigned>(labels)) : 0;
        expect_closed(s, solid_of({1, 2, 3}));
        expect_closed(s, solid_of({1}));
    }
}

TEST(ShellMesh, CheckerboardIsClosed) {
    Stack s{5, 4, 3, {}};
    s.labels.resize(60);
    for (int z = 0; z < 3; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) s.at(x, y, z) = (x + y + z) % 2;
    expect_closed(s, solid_of({1}));
}

}  // namespace
}  // namespace slicemesh
