#pragma once
// The trigon renderer: the six trigon lists of a stack drawn frame by frame, as the view
// script directs, into a multi-image GIF stream. For every frame and axis only the list
// of the direction facing the viewer is drawn, flat-shaded with one factor per axis.

#include <array>
#include <cstdint>
#include <cstdio>

#include "render/frame_buffer.h"
#include "render/raster.h"
#include "render/view_arguments.h"
#include "vm/trigon.h"

namespace slicemesh {

// The voxel grid of the lists: x 0..width, y 0..height, z 0..count.
struct TrigonGrid {
    int width = 0, height = 0, count = 0;
};

// Draws one frame's trigons: the lists indexed mx, px, my, py, mz, pz, corners in voxel
// units scaled by the units into world pixels.
class TrigonFrameDrawer {
public:
    TrigonFrameDrawer(const std::array<TrigonList, 6>& lists, const Point3& units, double gamma, double bias)
        : lists_(lists), units_(units), inverse_gamma_(1.0 / gamma), bias_(bias) {}

    // Per axis x, y, z: the list facing the view (none when the axis is edge-on), each
    // trigon in its shaded colour through frame_put_colour.
    void draw(RenderView& view, FrameBuffer& frame, double t, double p) const;

private:
    const std::array<TrigonList, 6>& lists_;
    Point3 units_;          // pixels per voxel along x, y, z
    double inverse_gamma_;  // 1 / gamma
    double bias_;           // 0..255
};

// Writes the whole stream to args.gif: the frame of the grid's geometry, one image per
// frame of the script read from `script`, then the trailer. grey selects one frame plane
// and the grey global table.
void render_trigons(const TrigonGrid& grid, const ViewArguments& args, bool grey,
                    const std::array<TrigonList, 6>& lists, std::FILE* script);

}  // namespace slicemesh
