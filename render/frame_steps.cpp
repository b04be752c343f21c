/*
 * Sizes and centres a view's raster in the frame, sets up the view and refills the frame for each
 * frame, and draws foreground segments depth-tested through the view.
 */
#include "render/frame_steps.h"

#include <cmath>

#include "base/diagnostics.h"

namespace slicemesh {

int raster_side(double extent) {
    const double side = std::ceil(extent);
    // An extent past the maximum, or NaN, becomes one over it, so render_setup refuses it before
    // any int conversion can overflow.
    if (!(side <= RenderView::kMaxSide)) return RenderView::kMaxSide + 1;
    return side < 0 ? 0 : static_cast<int>(side);
}

FramePlacement place_view(double t, double p, const Point3& box, int side) {
    const ViewExtent extent = view_extent(t, p, 0, 0, 0, box.x, box.y, box.z);
    FramePlacement f;
    f.width = raster_side(extent.width);
    f.height = raster_side(extent.height);
    // With side 10 and a 4 x 4 raster, ox is (10 - 4) / 2 = 3 and oy is (10 + 4) / 2 - 1 = 6,
    // which leaves three pixels free on each side.
    f.ox = (side - f.width) / 2;
    f.oy = (side + f.height) / 2 - 1;
    return f;
}

RenderView& FrameSteps::begin_frame(double t, double p) {
    const FramePlacement place = place_view(t, p, box_, frame_.size());
    frame_.set_placement(place.ox, place.oy);
    if (!view_.render_setup(place.width, place.height, t, p, 0, 0, 0, box_.x, box_.y, box_.z))
        fatal(kRenderingMemoryError);
    // The buffer is reused from frame to frame, so each frame is filled anew after the view is set
    // up.
    frame_.fill(background_.red, background_.green, background_.blue);
    return view_;
}

void FrameSteps::draw_box_outline() {
    if (!foreground_) return;
    const double X = box_.x, Y = box_.y, Z = box_.z;
    const Point3 edges[12][2] = {
        {{0, 0, 0}, {X, 0, 0}}, {{X, 0, 0}, {X, Y, 0}}, {{X, Y, 0}, {0, Y, 0}}, {{0, Y, 0}, {0, 0, 0}},
        {{0, 0, Z}, {X, 0, Z}}, {{X, 0, Z}, {X, Y, Z}}, {{X, Y, Z}, {0, Y, Z}}, {{0, Y, Z}, {0, 0, Z}},
        {{0, 0, 0}, {0, 0, Z}}, {{X, 0, 0}, {X, 0, Z}}, {{X, Y, 0}, {X, Y, Z}}, {{0, Y, 0}, {0, Y, Z}},
    };
    for (const auto& edge : edges) draw_foreground_line(edge[0], edge[1]);
}

void FrameSteps::draw_foreground_line(const Point3& a, const Point3& b) {
    if (!foreground_) return;
    // The colour is set before every segment, so the line does not depend on the colour the frame
    // was last left at.
    frame_.set_colour(foreground_->red, foreground_->green, foreground_->blue);
    view_.render_line(a, b, [this](int c, int r) { frame_.frame_put_colour(c, r); });
}

}  // namespace slicemesh
