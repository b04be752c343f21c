/*
 * Draws a grid's six trigon lists into a GIF animation, one image per view-script frame.
 * render_trigons sizes the frame from the grid and arguments, builds one FrameWorker per thread
 * and writes the stream's start from the first worker's frame. It then hands each script frame to
 * a worker whose render step calls TrigonFrameDrawer::draw. The drawer is built once, its draw is
 * const, and every worker shares it.
 */
#include "render/trigon_renderer.h"

#include <cmath>
#include <memory>

#include "base/ordered_tasks.h"
#include "base/thread_count.h"
#include "render/frame_geometry.h"
#include "render/frame_gif.h"
#include "render/frame_steps.h"
#include "render/frame_tasks.h"
#include "render/gif_file.h"
#include "render/gif_writer.h"
#include "render/view_line.h"
#include "render/view_script.h"

namespace slicemesh {

namespace {

// A triangle whose normal is the axis, so its cosine is the axis' towards the viewer.
struct AxisTriangle {
    Point3 p0, p1, p2;
};
// Index 0 lies in the plane x = 0, index 1 in y = 0 and index 2 in z = 0, so draw can pick the
// triangle by its axis number.
constexpr AxisTriangle kAxisTriangles[3] = {
    {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}},
    {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
};

// Field i is the little-endian 16-bit value at bytes 2i and 2i+1: fields 0 to 5 are the corners'
// u, v pairs and field 6 is the plane, so the colour bytes 14 to 16 follow them.
inline int field(const std::uint8_t* record, int i) { return record[2 * i] | record[2 * i + 1] << 8; }

}  // namespace

void TrigonFrameDrawer::draw(RenderView& view, FrameBuffer& frame, double t, double p) const {
    auto put = [&frame](int c, int r) { frame.frame_put_colour(c, r); };
    for (int axis = 0; axis < 3; ++axis) {
        const AxisTriangle& a = kAxisTriangles[axis];
        const double c = face_cosine(t, p, a.p0, a.p1, a.p2);
        if (c == 0) continue;  // edge-on
        // The lists run mx, px, my, py, mz, pz, so a positive cosine picks the axis' p list: axis
        // 1 with c = -0.3 takes index 2, my.
        const TrigonList& list = lists_[static_cast<std::size_t>(2 * axis + (c > 0 ? 1 : 0))];
        const double s = c > 0 ? c : -c;
        // The factor is bias / 255 at s = 0 and 1 at s = 1; bias 64, gamma 1 and s = 0.5 give (64
        // + 95.5) / 255, about 0.625.
        const double f = (bias_ + std::pow(s, inverse_gamma_) * (255 - bias_)) / 255;
        // One factor for the whole list: every colour byte's shaded value, once.
        std::array<std::uint8_t, 256> shaded;
        // Adding 0.5 before truncating rounds to the nearest value, and building the table once
        // per axis leaves each record with three lookups.
        for (int v = 0; v < 256; ++v) shaded[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(static_cast<int>(f * v + 0.5));
        for (const TrigonRecord& record : list.records) {
            const std::uint8_t* r = record.data();
            frame.set_colour(shaded[r[14]], shaded[r[15]], shaded[r[16]]);
            const double plane = field(r, 6);
            Point3 corner[3];
            for (int k = 0; k < 3; ++k) {
                const double u = field(r, 2 * k), v = field(r, 2 * k + 1);
                // The plane value goes to the axis' own coordinate and u, v to the next two in
                // cyclic order, so axis 1 gives (v, plane, u).
                switch (axis) {
                    case 0: corner[k] = {plane * units_.x, u * units_.y, v * units_.z}; break;
                    case 1: corner[k] = {v * units_.x, plane * units_.y, u * units_.z}; break;
                    default: corner[k] = {u * units_.x, v * units_.y, plane * units_.z}; break;
                }
            }
            // put writes the colour set above, so set_colour must come before each triangle is
            // rendered.
            view.render_triangle(corner[0], corner[1], corner[2], put);
        }
    }
}

void render_trigons(const TrigonGrid& grid, const ViewArguments& args, bool grey,
                    const std::array<TrigonList, 6>& lists, std::FILE* script) {
    const FrameGeometry g =
        frame_geometry(grid.width, grid.height, grid.count, args.size, args.unit_x, args.unit_y, args.unit_z);
    bool later = false;
    // The factory sets later only after building a worker, so the first worker built gets false
    // and every worker after it gets true.
    Workers<FrameWorker> workers = make_workers<FrameWorker>(thread_count(), [&] {
        auto worker = std::make_unique<FrameWorker>(g.side, grey, g.box, args.background, args.foreground, later);
        later = true;
        return worker;
    });
    GifFile file(args.gif);
    GifWriter gif(file.stream());
    // Every worker is built from the same geometry, so the first worker's frame stands for all of
    // them.
    gif_begin_frames(gif, workers.front()->frame);

    const TrigonFrameDrawer drawer(lists, {g.unit_x, g.unit_y, g.unit_z}, args.gamma, args.bias);
    ViewScriptReader reader(script);
    render_script_frames<ViewLine>(reader, gif, workers, parse_view_line,
                                   [&](FrameWorker& worker, const ViewLine& line, int k) -> FrameWorker* {
                                       const double t = script_angle(line.t0, line.dt, k);
                                       const double p = script_angle(line.p0, line.dp, k);
                                       // A frame whose angles are not finite returns no worker, so
                                       // it is skipped rather than drawn.
                                       if (!finite_view(t, p)) return nullptr;
                                       worker.steps.render_frame(t, p, [&](RenderView& view) {
                                           drawer.draw(view, worker.frame, t, p);
                                       });
                                       return &worker;
                                   });
    // The trailer is written only after render_script_frames returns.
    gif.gif_end();
}

}  // namespace slicemesh
