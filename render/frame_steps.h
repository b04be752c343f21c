#pragma once
// The steps every rendered frame goes through, whatever the program draws in it: place
// a raster of the view's extent in the middle of the frame, set up the view, fill the
// background; then the program draws; then the box outline in the foreground colour and
// the release of the view. A program plugs in its drawing (and may add depth-tested
// foreground lines after the outline); the finished frame is then the caller's to encode.

#include <optional>

#include "render/frame_buffer.h"
#include "render/frame_colours.h"
#include "render/raster.h"

namespace slicemesh {

// Where the raster of a view lies in the frame: width x height pixels, raster column 0
// at frame column ox, raster row 0 (the lowest) at frame row oy.
struct FramePlacement {
    int width = 0, height = 0;
    int ox = 0, oy = 0;
};

// The smallest integer not below an extent; one the renderer cannot hold (never met by
// a box whose diagonal fits a frame) becomes a side that render_setup refuses.
int raster_side(double extent);

// Raster size from view_extent of the box (0, 0, 0)-box, centred in a frame of the
// given side with division truncating toward zero. Rounding can make the raster one
// pixel larger than the frame; the frame writers drop what falls outside.
FramePlacement place_view(double t, double p, const Point3& box, int side);

class FrameSteps {
public:
    // The frame is the caller's and outlives the steps.
    FrameSteps(FrameBuffer& frame, const Point3& box, Rgb background, std::optional<Rgb> foreground)
        : frame_(frame), box_(box), background_(background), foreground_(foreground) {}

    // Takes now the view's room for every frame to come, so that no frame fails for it;
    // false when it cannot be had.
    bool reserve_view() { return view_.reserve(frame_.size() + 1); }

    // Placement, view set-up (fails with "rendering memory allocation error.") and
    // background fill.
    RenderView& begin_frame(double t, double p);
    // The twelve box edges in the foreground colour, depth-tested; nothing when the
    // foreground is off.
    void draw_box_outline();
    // One more depth-tested segment in the foreground colour, when it is on.
    void draw_foreground_line(const Point3& a, const Point3& b);
    // Releases the view; the frame is complete.
    void end_frame() { view_.render_release(); }

    // One whole frame: draw(view) between the background and the outline,
    // after_outline(view) between the outline and the release.
    template <typename Draw, typename AfterOutline>
    void render_frame(double t, double p, Draw&& draw, AfterOutline&& after_outline) {
        RenderView& view = begin_frame(t, p);
        draw(view);
        draw_box_outline();
        after_outline(view);
        end_frame();
    }
    template <typename Draw>
    void render_frame(double t, double p, Draw&& draw) {
        render_frame(t, p, draw, [](RenderView&) {});
    }

    bool foreground_on() const { return foreground_.has_value(); }
    FrameBuffer& frame() { return frame_; }
    RenderView& view() { return view_; }

private:
    FrameBuffer& frame_;
    Point3 box_;                     // the volume box runs from the origin to here
    Rgb background_;
    std::optional<Rgb> foreground_;  // none: no outline
    RenderView view_;                // one view per frame; its buffers are kept between frames
};

}  // namespace slicemesh
