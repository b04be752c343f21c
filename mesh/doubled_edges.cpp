/*
 * Splits each edge between two candidate vertices that more than two triangles use, giving the
 * triangles one middle vertex per distinct direction toward their solid voxel. Each round rebuilds
 * the edge map from the current triangles, and rounds repeat until no such edge is left. A
 * triangle already split in a round is left for the next, since its stored edge no longer holds.
 * Middle vertices are never candidates, so the edges they make are never looked at.
 */
#include "mesh/doubled_edges.h"

#include <map>
#include <set>

namespace slicemesh {

namespace {

using Edge = std::pair<std::uint32_t, std::uint32_t>;

// The direction from the edge toward the solid voxel of triangle t's face: into the
// triangle's side along the third axis, and against its normal.
std::array<std::int8_t, 3> solid_side(const Mesh& mesh, const MeshTriangle& t, const Edge& e) {
    const auto& u = mesh.vertices[e.first].point;
    const auto& v = mesh.vertices[e.second].point;
    // w ends as the triangle's vertex that is not on e.
    std::uint32_t w = t.v[0];
    for (std::uint32_t k : t.v)
        if (k != e.first && k != e.second) w = k;
    const auto& p = mesh.vertices[w].point;
    const int a = t.dir / 2;
    std::array<std::int8_t, 3> lean{};
    lean[static_cast<std::size_t>(a)] = (t.dir & 1) ? -1 : 1;
    for (std::size_t k = 0; k < 3; ++k) {
        // Only axes the edge does not run along get a lean, toward the third vertex; e.g. a pz
        // face (dir 5) with edge (0,0,1)-(1,0,1) and third vertex (0,1,1) gives {0, 1, -1}.
        if (static_cast<int>(k) == a || u[k] != v[k]) continue;
        lean[k] = p[k] > u[k] ? 1 : -1;
    }
    return lean;
}

}  // namespace

void split_doubled_edges(Mesh& mesh, std::vector<bool> candidate) {
    for (;;) {
        std::map<Edge, std::vector<std::uint32_t>> edges;
        for (std::uint32_t t = 0; t < mesh.triangles.size(); ++t) {
            const auto& tri = mesh.triangles[t].v;
            for (int i = 0; i < 3; ++i) {
                const std::uint32_t a = tri[static_cast<std::size_t>(i)], b = tri[static_cast<std::size_t>((i + 1) % 3)];
                if (candidate[a] && candidate[b]) edges[{std::min(a, b), std::max(a, b)}].push_back(t);
            }
        }
        std::set<std::uint32_t> changed;
        bool crowded = false;
        for (const auto& [e, users] : edges) {
            if (users.size() <= 2) continue;
            crowded = true;
            bool clean = true;
            // A triangle split earlier in this round now holds other vertices, so its stored edge
            // would be stale.
            for (auto t : users) clean = clean && !changed.count(t);
            if (!clean) continue;  // the next round takes it
            std::map<std::array<std::int8_t, 3>, std::uint32_t> middles;
            for (auto t : users) {
                const auto lean = solid_side(mesh, mesh.triangles[t], e);
                auto it = middles.find(lean);
                if (it == middles.end()) {
                    MeshVertex m;
                    for (std::size_t k = 0; k < 3; ++k)
                        m.point[k] = (mesh.vertices[e.first].point[k] + mesh.vertices[e.second].point[k]) / 2;
                    m.lean = lean;
                    mesh.vertices.push_back(m);
                    candidate.push_back(false);
                    it = middles.emplace(lean, static_cast<std::uint32_t>(mesh.vertices.size() - 1)).first;
                }
                MeshTriangle first = mesh.triangles[t];
                int i = 0;
                // Finds the side (v[i], v[i+1]) that is e in either order, so both halves keep the
                // triangle's winding.
                while (!((first.v[static_cast<std::size_t>(i)] == e.first || first.v[static_cast<std::size_t>(i)] == e.second) &&
                         (first.v[static_cast<std::size_t>((i + 1) % 3)] == e.first ||
                          first.v[static_cast<std::size_t>((i + 1) % 3)] == e.second)))
                    ++i;
                MeshTriangle second = first;
                // first becomes (v[i], middle, v[i+2]) and second (middle, v[i+1], v[i+2]); second
                // is appended, so the indices in users stay valid.
                first.v[static_cast<std::size_t>((i + 1) % 3)] = it->second;
                second.v[static_cast<std::size_t>(i)] = it->second;
                mesh.triangles[t] = first;
                mesh.triangles.push_back(second);
                changed.insert(t);
            }
        }
        if (!crowded) return;
    }
}

}  // namespace slicemesh
