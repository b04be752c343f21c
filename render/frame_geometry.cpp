/*
 * Chooses the pixels per voxel edge and the square frame side for a voxel grid, failing before any
 * allocation when the side cannot fit a GIF.
 */
#include "render/frame_geometry.h"

#include <cmath>

#include "base/diagnostics.h"
#include "render/gif_output.h"

namespace slicemesh {

FrameGeometry frame_geometry(int w, int h, int n, int size, double unit_x, double unit_y, double unit_z) {
    const double W = w, H = h, N = n;
    FrameGeometry g;
    if (size >= 1) {
        if (size > kMaxFrameSide) gif_fatal(kByteWriteError);
        // Scales so that the box diagonal equals size: a 3 x 4 x 0 grid with size 10 has diagonal
        // 5, so u is 2 and the box is 6 x 8 x 0.
        const double u = size / std::sqrt(W * W + H * H + N * N);
        g.unit_x = g.unit_y = g.unit_z = u;
        g.box = {W * u, H * u, N * u};
        g.side = size;
        return g;
    }
    g.unit_x = unit_x;
    g.unit_y = unit_y;
    g.unit_z = unit_z;
    g.box = {W * unit_x, H * unit_y, N * unit_z};
    const double side = std::ceil(std::sqrt(g.box.x * g.box.x + g.box.y * g.box.y + g.box.z * g.box.z));
    // The negated test also fails a NaN side.
    if (!(side <= kMaxFrameSide)) gif_fatal(kByteWriteError);
    g.side = static_cast<int>(side);
    return g;
}

}  // namespace slicemesh
