#pragma once
// Checks of a binary STL as a mesh user merges it: equal points become one vertex, then
// every edge must have exactly two facets, used once in each direction, every facet must
// agree with its normal, and the volume follows from the vertex order.

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "tests/mesh/mesh_check.h"
#include "tests/support/binary_stl_reader.h"

namespace slicemesh::test {

struct StlFacts {
    long open_edges = 0;
    long crowded_edges = 0;
    long same_way_pairs = 0;
    long against_normal = 0;
    double volume = 0;
};

inline StlFacts stl_facts(const StlFile& stl) {
    StlFacts f;
    std::map<std::array<float, 3>, std::uint32_t> index;
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
    for (const StlFacet& facet : stl.facets) {
        std::array<std::uint32_t, 3> v{};
        for (std::size_t k = 0; k < 3; ++k)
            v[k] = index.emplace(facet.vertex[k], static_cast<std::uint32_t>(index.size())).first->second;
        std::array<double, 3> a{}, b{}, c{};
        for (std::size_t k = 0; k < 3; ++k) {
            a[k] = facet.vertex[0][k];
            b[k] = facet.vertex[1][k];
            c[k] = facet.vertex[2][k];
        }
        const std::array<double, 3> u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const std::array<double, 3> cross{u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        if (cross[0] * facet.normal[0] + cross[1] * facet.normal[1] + cross[2] * facet.normal[2] <= 0) ++f.against_normal;
        f.volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                     a[2] * (b[0] * c[1] - b[1] * c[0])) / 6;
        for (std::size_t e = 0; e < 3; ++e) ++directed[{v[e], v[(e + 1) % 3]}];
    }
    const EdgeCounts counts = count_edges(directed);
    f.open_edges = counts.open;
    f.crowded_edges = counts.crowded;
    f.same_way_pairs = counts.same_way;
    return f;
}

}  // namespace slicemesh::test
