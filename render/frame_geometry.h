#pragma once
// The world of a rendered stack: the volume box in pixels and the side of the square
// frame. With a frame size the voxel edge is chosen so that the box diagonal spans the
// frame exactly; with units the frame grows to the diagonal.

#include "render/raster.h"

namespace slicemesh {

// The largest frame side a GIF screen descriptor can hold.
inline constexpr int kMaxFrameSide = 65535;

struct FrameGeometry {
    double unit_x = 0, unit_y = 0, unit_z = 0;  // pixels per voxel edge along x, y, z
    Point3 box{};                               // the volume box runs from (0, 0, 0) to here
    int side = 0;                               // S, 1..kMaxFrameSide
};

// w, h, n: the voxel grid. size >= 1 selects the size form, otherwise the units (each
// > 0) are used. A side that a GIF cannot hold fails with "byte write error." here,
// before the frame is allocated or the output opened: the side is compared as a double,
// so an infinite or enormous one never meets an int conversion.
FrameGeometry frame_geometry(int w, int h, int n, int size, double unit_x, double unit_y, double unit_z);

}  // namespace slicemesh
