#pragma once
// Which sheet of the surface a face belongs to at one lattice point. Around a point lie
// eight voxels and up to twelve faces; where solid voxels touch only along an edge or at
// the point, the surface there splits into sheets that get vertices of their own. The
// fixed rule: around an edge with four faces, the two faces of one solid voxel join, so
// solid voxels that touch only along an edge or at a corner stay apart.
//
// Block numbering: voxel i = dx + 2 dy + 4 dz is the voxel whose low corner is
// q + (dx - 1, dy - 1, dz - 1). Face slot 4 a + ob + 2 oc is the face perpendicular to
// axis a between the voxels with offset ob along b_axis(a) and oc along c_axis(a).

#include <array>
#include <cstdint>

namespace slicemesh {

struct SheetTable {
    // sheet[config][slot]: 0..3, or -1 where the slot holds no face. config has bit i set
    // for a solid voxel i.
    std::array<std::array<std::int8_t, 12>, 256> sheet;
    // count[config]: the number of sheets.
    std::array<std::uint8_t, 256> count;
    // octant[config][sheet]: the lowest solid voxel of the sheet; a separated vertex moves
    // toward that voxel's centre.
    std::array<std::array<std::int8_t, 4>, 256> octant;
    // pinched[config]: some edge at the point has four faces. Two sheets that meet along
    // such an edge may still be one sheet at both of its ends.
    std::array<bool, 256> pinched;
};

const SheetTable& sheet_table();

constexpr int face_slot(int axis, int ob, int oc) { return 4 * axis + ob + 2 * oc; }

}  // namespace slicemesh
