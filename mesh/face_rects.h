#pragma once
// The exposed faces of one shell, merged per plane and per label into rectangles. A
// shell is the set of voxels whose label the solid table marks; a face lies between a
// solid voxel and one that is not solid (or the outside of the stack) and carries the
// solid voxel's label.

#include <cstdint>
#include <vector>

#include "mesh/label_volume.h"

namespace slicemesh {

// The in-plane axes of a plane perpendicular to axis a are b = (a + 1) % 3 and
// c = (a + 2) % 3, so that (b, c, a) is right-handed.
constexpr int b_axis(int a) { return (a + 1) % 3; }
constexpr int c_axis(int a) { return (a + 2) % 3; }

struct FaceRect {
    std::int32_t plane;   // lattice coordinate along the axis
    std::int32_t b0, b1;  // lattice coordinates along b, b0 < b1
    std::int32_t c0, c1;  // lattice coordinates along c, c0 < c1
    std::uint16_t label;
    std::uint8_t dir;     // 2 axis + (1 on the plus side): mx px my py mz pz
};

// solid has 65536 entries; box holds every solid voxel. Rectangles come direction by
// direction, plane by plane, row by row.
std::vector<FaceRect> collect_face_rects(const LabelVolume& volume, const std::vector<std::uint8_t>& solid,
                                         const VoxelBox& box);

}  // namespace slicemesh
