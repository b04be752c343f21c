#pragma once
// Independent checks of a closed mesh: edge use by vertex index, winding against the
// face normal, volume from the vertex order, T-junctions, facet areas, and the Euler
// characteristic of each connected shell.

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace slicemesh::test {

struct MeshFacts {
    long open_edges = 0;         // undirected edges used once
    long crowded_edges = 0;      // undirected edges used more than twice
    long same_way_pairs = 0;     // directed edges used more than once
    long against_normal = 0;     // facets whose winding disagrees with their normal
    long zero_area = 0;          // facets of zero area
    long t_junctions = 0;        // vertex positions strictly inside an edge
    std::int64_t volume6 = 0;    // six times the volume from the vertex order
    std::vector<long> euler;     // V - E + F per connected shell, in order of first facet
};

using EdgeUse = std::map<std::pair<std::uint32_t, std::uint32_t>, int>;

struct EdgeCounts {
    long open = 0;      // undirected edges used once
    long crowded = 0;   // undirected edges used more than twice
    long same_way = 0;  // directed edges used more than once
    EdgeUse undirected;
};

// From the uses of each directed edge (vertex a -> vertex b).
inline EdgeCounts count_edges(const EdgeUse& directed) {
    EdgeCounts c;
    for (const auto& [e, n] : directed) {
        if (n > 1) ++c.same_way;
        c.undirected[{std::min(e.first, e.second), std::max(e.first, e.second)}] += n;
    }
    for (const auto& [e, n] : c.undirected) {
        if (n == 1) ++c.open;
        if (n > 2) ++c.crowded;
    }
    return c;
}

// points[i] are the vertex positions, triangles index them; normals are unit axis
// vectors (or any vector the winding must agree with).
template <typename Point>
MeshFacts check_mesh(const std::vector<Point>& points, const std::vector<std::array<std::uint32_t, 3>>& triangles,
                     const std::vector<std::array<int, 3>>& normals, bool look_for_t_junctions = true) {
    MeshFacts f;
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        const auto& tri = triangles[t];
        const auto& a = points[tri[0]];
        const auto& b = points[tri[1]];
        const auto& c = points[tri[2]];
        std::array<std::int64_t, 3> u{}, v{}, cross{};
        for (std::size_t k = 0; k < 3; ++k) {
            u[k] = static_cast<std::int64_t>(b[k]) - a[k];
            v[k] = static_cast<std::int64_t>(c[k]) - a[k];
        }
        cross = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        if (cross[0] == 0 && cross[1] == 0 && cross[2] == 0) ++f.zero_area;
        const auto& n = normals[t];
        if (cross[0] * n[0] + cross[1] * n[1] + cross[2] * n[2] <= 0) ++f.against_normal;
        f.volume6 += static_cast<std::int64_t>(a[0]) * (static_cast<std::int64_t>(b[1]) * c[2] - static_cast<std::int64_t>(b[2]) * c[1]) -
                     static_cast<std::int64_t>(a[1]) * (static_cast<std::int64_t>(b[0]) * c[2] - static_cast<std::int64_t>(b[2]) * c[0]) +
                     static_cast<std::int64_t>(a[2]) * (static_cast<std::int64_t>(b[0]) * c[1] - static_cast<std::int64_t>(b[1]) * c[0]);
        for (int e = 0; e < 3; ++e) ++directed[{tri[static_cast<std::size_t>(e)], tri[static_cast<std::size_t>((e + 1) % 3)]}];
    }
    const EdgeCounts counts = count_edges(directed);
    f.open_edges = counts.open;
    f.crowded_edges = counts.crowded;
    f.same_way_pairs = counts.same_way;
    const auto& undirected = counts.undirected;

    if (look_for_t_junctions) {
        std::set<std::array<std::int64_t, 3>> positions;
        for (const auto& p : points) positions.insert({static_cast<std::int64_t>(p[0]), static_cast<std::int64_t>(p[1]), static_cast<std::int64_t>(p[2])});
        for (const auto& [e, n] : undirected) {
            const auto& a = points[e.first];
            const auto& b = points[e.second];
            std::array<std::int64_t, 3> d{};
            std::int64_t g = 0;
            for (std::size_t k = 0; k < 3; ++k) {
                d[k] = static_cast<std::int64_t>(b[k]) - a[k];
                g = std::gcd(g, d[k] < 0 ? -d[k] : d[k]);
            }
            for (std::int64_t s = 1; s < g; ++s) {
                std::array<std::int64_t, 3> q{};
                for (std::size_t k = 0; k < 3; ++k) q[k] = a[k] + d[k] / g * s;
                if (positions.count(q)) ++f.t_junctions;
            }
        }
    }

    // Shells: facets joined through shared vertices.
    std::vector<std::uint32_t> parent(points.size());
    std::iota(parent.begin(), parent.end(), 0u);
    auto find = [&](std::uint32_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    for (const auto& tri : triangles) {
        parent[find(tri[1])] = find(tri[0]);
        parent[find(tri[2])] = find(tri[0]);
    }
    std::map<std::uint32_t, std::array<long, 3>> shells;  // root -> V, E, F
    std::vector<std::uint32_t> order;
    std::set<std::uint32_t> used;
    for (const auto& tri : triangles) {
        const auto root = find(tri[0]);
        if (!shells.count(root)) order.push_back(root);
        shells[root][2] += 1;
        for (auto v : tri)
            if (used.insert(v).second) shells[root][0] += 1;
    }
    for (const auto& [e, n] : undirected) shells[find(e.first)][1] += 1;
    for (auto root : order) f.euler.push_back(shells[root][0] - shells[root][1] + shells[root][2]);
    return f;
}

}  // namespace slicemesh::test
