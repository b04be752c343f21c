/*
 * Renders two label stacks, cut against each other at a split row, into GIF frames, one frame for
 * each step of the view script read from standard input. Each thread owns a CutWorker: a TwinSweep
 * over the shared stacks, and a FrameWorker with its frame and drawing steps. The first worker
 * builds the frame geometry once, after its sweep exists, and every later worker reuses it.
 * render_script_frames hands each parsed CutLine and step to draw, which sweeps the cut faces and
 * outlines the cut plane. Both shading builds are instantiated at the end of the file.
 */
#include "tools/twinview/twinview.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "base/diagnostics.h"
#include "base/ordered_tasks.h"
#include "base/thread_count.h"
#include "render/cut_line.h"
#include "render/frame_buffer.h"
#include "render/frame_geometry.h"
#include "render/frame_gif.h"
#include "render/frame_steps.h"
#include "render/frame_tasks.h"
#include "render/gif_file.h"
#include "render/gif_writer.h"
#include "render/view_arguments.h"
#include "render/view_script.h"
#include "slicein/colour_table.h"
#include "surface/twin_stacks.h"
#include "surface/twin_sweep.h"

namespace slicemesh {

namespace {

constexpr const char* usage =
    "usage : twinview directory_1 nameFile_1 colorFile_1\n\t\t directory_2 nameFile_2 colorFile_2\n\t\t "
    "size|(unitX unitY unitZ) gamma bias bgR bgG bgB fgR fgG fgB GIF";

// One thread's scratch: the sweep's grids and plane caches, the frame and its view.
struct CutWorker {
    // geometry() gives the frame geometry, checked once; later marks a worker beyond the
    // first, whose view's room is taken now.
    template <typename Geometry>
    CutWorker(const TwinStacks& stacks, Geometry&& geometry, bool grey, const ViewArguments& args, bool later)
        : sweep(stacks),
          frames(geometry().side, grey, geometry().box, args.background, args.foreground, later) {
        frames.frame.set_shading(args.gamma, args.bias);
    }

    // Declared before frames, so the first worker's sweep is built before geometry() runs in the
    // frames initialiser.
    TwinSweep sweep;
    FrameWorker frames;
};

}  // namespace

template <TwinShading Shading>
int run_twinview(int argc, char** argv) {
    const int count = argc - 1;
    // Counts exclude the program name. Six stack arguments, a size, gamma and bias, two colour
    // triples and the GIF name make 16 arguments. A unit triple in place of the size makes 18.
    if ((count != 16 && count != 18) || (argv[1][0] == '-' && argv[4][0] == '-')) fatal_usage(usage);
    // argv + 7 is the first argument after both stack triples. The flag says whether the three
    // unit factors replace the size.
    const ViewArguments args = check_view_arguments(argv + 7, count == 18);
    bool grey = args.grey;
    const ColourTable first_colours = read_colour_table(argv[3]);
    const ColourTable second_colours = read_colour_table(argv[6]);
    const TwinStacks stacks =
        load_twin_stacks({argv[1], argv[2]}, {argv[4], argv[5]}, first_colours, second_colours, grey);
    // Each worker sweeps with its own grids and draws into its own frame. The first
    // worker's grids come before the frame geometry is checked, its frame after.
    const StackExtent e = stacks.extent;
    std::optional<FrameGeometry> geometry;
    // The first call computes the geometry and stores it; every later call returns the same stored
    // value.
    const auto geometry_once = [&]() -> const FrameGeometry& {
        if (!geometry)
            geometry = frame_geometry(e.width, e.height, e.count, args.size, args.unit_x, args.unit_y, args.unit_z);
        return *geometry;
    };
    // This is false only while the first worker is being built. It flips after each construction,
    // so every later worker gets true.
    bool later = false;
    Workers<CutWorker> workers = make_workers<CutWorker>(thread_count(), [&] {
        auto worker = std::make_unique<CutWorker>(stacks, geometry_once, grey, args, later);
        later = true;
        return worker;
    });
    // Reading geometry directly relies on the first worker having called geometry_once. The units
    // come from the checked geometry, not from the raw arguments.
    const VoxelUnits units{geometry->unit_x, geometry->unit_y, geometry->unit_z};
    const Point3 box = geometry->box;
    const GifFile out(args.gif);
    GifWriter gif(out.stream());
    // All frames share one geometry, so the first worker's frame stands for every frame in the GIF
    // header.
    gif_begin_frames(gif, workers.front()->frames.frame);

    ViewScriptReader script(stdin);
    // Returns null without drawing when either angle at step k is not finite. Otherwise it returns
    // the worker's FrameWorker holding the drawn frame.
    auto draw = [&](CutWorker& worker, const CutLine& line, int k) -> FrameWorker* {
        const double t = script_angle(line.t0, line.dt, k), p = script_angle(line.p0, line.dp, k);
        if (!finite_view(t, p)) return nullptr;
        // The split row is recomputed for each step, so the cut can move during one script line.
        const long long split = cut_split_row(line, k);
        FrameBuffer& frame = worker.frames.frame;
        FrameSteps& steps = worker.frames.steps;
        auto faces = [&](RenderView& view) {
            draw_cut_faces<Shading>(worker.sweep, view, frame, units, split, t, p, args.gamma, args.bias);
            if constexpr (Shading == TwinShading::depth_gradient)
                view.shade_from_depth(t, p, [&](int c, int r, double s) { frame.frame_shade(c, r, s); });
        };
        // The cut plane's outline, after the box's, only while the split lies inside.
        auto cut_plane = [&](RenderView&) {
            // Only a split strictly between 1 and height − 1 is drawn. With height 100, a split of
            // 0 or 100 lies on a box face and is skipped.
            if (split < 1 || split > e.height - 1) return;
            // The y position is split × unit_y. For example, split 40 with a unit of 0.5 gives ys
            // = 20.
            const double X = box.x, Z = box.z, ys = static_cast<double>(split) * units[1];
            // These four edges trace the rectangle x ∈ [0, X], z ∈ [0, Z] in the plane y = ys.
            steps.draw_foreground_line({0, ys, 0}, {0, ys, Z});
            steps.draw_foreground_line({0, ys, Z}, {X, ys, Z});
            steps.draw_foreground_line({X, ys, Z}, {X, ys, 0});
            steps.draw_foreground_line({X, ys, 0}, {0, ys, 0});
        };
        steps.render_frame(t, p, faces, cut_plane);
        return &worker.frames;
    };
    render_script_frames<CutLine>(script, gif, workers, parse_cut_line, draw);
    gif.gif_end();
    return 0;
}

// The template is defined only in this file, so both builds are instantiated here for the main
// programs to link against.
template int run_twinview<TwinShading::depth_gradient>(int, char**);
template int run_twinview<TwinShading::flat>(int, char**);

}  // namespace slicemesh
