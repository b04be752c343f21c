#pragma once
// Draws the faces of a cut view: the x, y and z sweeps towards the viewer, every
// triangle mapped from its plane into world pixels and drawn depth-tested into the view
// in its colour key's colour. Build A draws the label colours as they are and shades the
// frame from the depth buffer afterwards; build B (flat) scales each sweep's colours by
// one factor from the angle between its axis and the viewing direction.

#include <array>
#include <cmath>
#include <cstdint>

#include "render/frame_buffer.h"
#include "render/raster.h"
#include "surface/twin_sweep.h"

namespace slicemesh {

enum class TwinShading { depth_gradient, flat };

// Voxel edge lengths in world pixels along x, y, z.
using VoxelUnits = std::array<double, 3>;

// The cosine between the axis' plus normal and the viewing direction: cos t cos p, sin t
// cos p and sin p, from the points whose normal is +x, +y and +z.
inline double sweep_cosine(int axis, double t, double p) {
    static constexpr Point3 points[3][3] = {{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                            {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}},
                                            {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
    const auto& q = points[axis];
    return face_cosine(t, p, q[0], q[1], q[2]);
}

// Build B's factor for a sweep of cosine c: a shade of |c| as frame_shade scales it.
inline double flat_shade_factor(double c, double gamma, double bias) {
    const double a = c >= 0 ? c : -c;
    return (bias + std::pow(a, 1.0 / gamma) * (255.0 - bias)) / 255.0;
}

// The triangle sink of one sweep (draw_face_x, draw_face_y, draw_face_z).
class CutFaceDrawer {
public:
    // factor scales every colour byte (build B); 1 draws the label colours as they are.
    CutFaceDrawer(RenderView& view, FrameBuffer& frame, int axis, const VoxelUnits& units, bool scaled, double factor)
        : view_(view), frame_(frame), axis_(axis), units_(units), scaled_(scaled), factor_(factor) {}

    void set_plane(int plane) { plane_ = plane * units_[static_cast<std::size_t>(axis_)]; }

    void operator()(int xa, int ya, int xb, int yb, int xc, int yc, std::int32_t key) {
        const int red = key & 0xFF, green = (key >> 8) & 0xFF, blue = (key >> 16) & 0xFF;
        if (scaled_)
            frame_.set_colour(scale(red), scale(green), scale(blue));
        else
            frame_.set_colour(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green),
                              static_cast<std::uint8_t>(blue));
        view_.render_triangle(world(xa, ya), world(xb, yb), world(xc, yc),
                              [this](int c, int r) { frame_.frame_put_colour(c, r); });
    }

private:
    std::uint8_t scale(int v) const { return static_cast<std::uint8_t>(static_cast<int>(factor_ * v + 0.5)); }

    // Corner (u, v) of the current plane: u runs along the grid columns, v along the rows.
    Point3 world(int u, int v) const {
        switch (axis_) {
        case 0: return {plane_, u * units_[1], v * units_[2]};
        case 1: return {v * units_[0], plane_, u * units_[2]};
        default: return {u * units_[0], v * units_[1], plane_};
        }
    }

    RenderView& view_;
    FrameBuffer& frame_;
    int axis_;
    const VoxelUnits& units_;
    bool scaled_;
    double factor_;
    double plane_ = 0;  // world coordinate of the current plane along the axis
};

// The faces of one frame with split row split at view (t, p): the x, y and z sweeps in
// this order, an axis seen exactly edge-on (cosine 0) skipped.
template <TwinShading Shading>
void draw_cut_faces(TwinSweep& sweep, RenderView& view, FrameBuffer& frame, const VoxelUnits& units, long long split,
                    double t, double p, double gamma, double bias) {
    for (int axis = 0; axis < 3; ++axis) {
        const double c = sweep_cosine(axis, t, p);
        if (c == 0) continue;
        const bool flat = Shading == TwinShading::flat;
        CutFaceDrawer faces(view, frame, axis, units, flat, flat ? flat_shade_factor(c, gamma, bias) : 1.0);
        sweep.face_sweep(axis, c >= 0, split, faces);
    }
}

}  // namespace slicemesh
