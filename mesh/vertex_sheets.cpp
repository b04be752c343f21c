/*
 * Builds, once, a 256-entry table that, for each solid/empty pattern of the eight voxels around a
 * lattice point, splits that point's faces into sheets. For each pattern it finds the faces
 * present and merges faces that meet along a half-edge with a small union-find. It then numbers
 * each merged group in slot order and records its lowest solid voxel. sheet_table hands out the
 * one shared copy.
 */
#include "mesh/vertex_sheets.h"

#include <numeric>
#include <vector>

#include "mesh/face_rects.h"

namespace slicemesh {

namespace {

int voxel_index(std::array<int, 3> offset) { return offset[0] + 2 * offset[1] + 4 * offset[2]; }

// The two voxels a face slot lies between.
std::array<int, 2> slot_voxels(int slot) {
    const int a = slot / 4, ob = slot & 1, oc = (slot >> 1) & 1;
    std::array<int, 3> v{};
    v[static_cast<std::size_t>(b_axis(a))] = ob;
    v[static_cast<std::size_t>(c_axis(a))] = oc;
    const int low = voxel_index(v);
    // The far voxel differs from the near one only along axis a, so its index is larger by 2^a;
    // slot 0, with ob = oc = 0, lies between voxels 0 and 1.
    v[static_cast<std::size_t>(a)] = 1;
    return {low, voxel_index(v)};
}

struct Components {
    std::array<int, 12> parent;
    Components() { std::iota(parent.begin(), parent.end(), 0); }
    // There is no path compression; with twelve elements the recursion stays at most eleven calls
    // deep.
    int find(int i) { return parent[static_cast<std::size_t>(i)] == i ? i : find(parent[static_cast<std::size_t>(i)]); }
    void join(int i, int j) { parent[static_cast<std::size_t>(find(i))] = find(j); }
};

SheetTable build_table() {
    SheetTable t{};
    for (int config = 0; config < 256; ++config) {
        const auto solid = [&](int v) { return (config >> v) & 1; };
        std::array<bool, 12> present{};
        std::array<int, 12> solid_voxel{};
        for (int slot = 0; slot < 12; ++slot) {
            const auto [v0, v1] = slot_voxels(slot);
            // A face exists only where exactly one of its two voxels is solid.
            present[static_cast<std::size_t>(slot)] = solid(v0) != solid(v1);
            // For an absent slot this holds v1; it is never read, since both later uses skip
            // absent slots.
            solid_voxel[static_cast<std::size_t>(slot)] = solid(v0) ? v0 : v1;
        }
        Components parts;
        // The six half-edges at the point: axis e, toward side s.
        for (int e = 0; e < 3; ++e) {
            for (int s = 0; s < 2; ++s) {
                std::vector<int> faces;
                for (int slot = 0; slot < 12; ++slot) {
                    const int a = slot / 4, ob = slot & 1, oc = (slot >> 1) & 1;
                    if (!present[static_cast<std::size_t>(slot)]) continue;
                    // Keeps the present faces that reach along axis e toward side s, on either
                    // their b or their c axis.
                    if ((b_axis(a) == e && ob == s) || (c_axis(a) == e && oc == s)) faces.push_back(slot);
                }
                // A single pair of faces is one sheet continued across the half-edge.
                if (faces.size() == 2) parts.join(faces[0], faces[1]);
                if (faces.size() == 4) {
                    // With four faces, only pairs bounding the same solid voxel join; pairs whose
                    // solid voxels differ stay in separate sheets.
                    t.pinched[static_cast<std::size_t>(config)] = true;
                    for (std::size_t i = 0; i < 4; ++i)
                        for (std::size_t j = i + 1; j < 4; ++j)
                            if (solid_voxel[static_cast<std::size_t>(faces[i])] ==
                                solid_voxel[static_cast<std::size_t>(faces[j])])
                                parts.join(faces[i], faces[j]);
                }
            }
        }
        auto& sheet = t.sheet[static_cast<std::size_t>(config)];
        auto& octant = t.octant[static_cast<std::size_t>(config)];
        sheet.fill(-1);
        octant.fill(-1);
        std::array<int, 12> root_sheet;
        root_sheet.fill(-1);
        int count = 0;
        for (int slot = 0; slot < 12; ++slot) {
            if (!present[static_cast<std::size_t>(slot)]) continue;
            const auto root = static_cast<std::size_t>(parts.find(slot));
            // Sheets are numbered in order of their lowest slot. For config 1, only slots 0, 4 and
            // 8 touch solid voxel 0, so they form sheet 0 with octant 0 and count 1.
            if (root_sheet[root] < 0) root_sheet[root] = count++;
            const int s = root_sheet[root];
            sheet[static_cast<std::size_t>(slot)] = static_cast<std::int8_t>(s);
            const int v = solid_voxel[static_cast<std::size_t>(slot)];
            // The lowest-numbered solid voxel among the sheet's faces wins.
            if (octant[static_cast<std::size_t>(s)] < 0 || v < octant[static_cast<std::size_t>(s)])
                octant[static_cast<std::size_t>(s)] = static_cast<std::int8_t>(v);
        }
        t.count[static_cast<std::size_t>(config)] = static_cast<std::uint8_t>(count);
    }
    return t;
}

}  // namespace

const SheetTable& sheet_table() {
    // A function-local static is built on the first call, and C++ runs that initialization once
    // even with concurrent callers.
    static const SheetTable table = build_table();
    return table;
}

}  // namespace slicemesh
