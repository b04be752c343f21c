#pragma once
// A closed indexed triangle mesh: lattice-point vertices (several may share
// a position where the surface splits into sheets) and counter-clockwise triangles seen
// from outside, each with the label of its voxel and its face direction.

#include <array>
#include <cstdint>
#include <vector>

namespace slicemesh {

struct MeshVertex {
    // In half voxels: twice the lattice coordinates, odd only on the middle of an edge
    // that two sheets share end to end.
    std::array<std::int32_t, 3> point;
    // Zero, or the direction (-1, 0 or 1 per axis) toward the solid voxel of this vertex's
    // sheet where its position carries several sheets; positions-only formats move the
    // vertex a little that way.
    std::array<std::int8_t, 3> lean{};
};

struct MeshTriangle {
    std::array<std::uint32_t, 3> v;
    std::uint16_t label;
    std::uint8_t dir;  // 0..5: mx px my py mz pz; the outward normal
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<MeshTriangle> triangles;
};

}  // namespace slicemesh
