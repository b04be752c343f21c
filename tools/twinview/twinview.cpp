#include "tools/twinview/twinview.h"

#include <cstdio>

#include "base/diagnostics.h"
#include "render/cut_line.h"
#include "render/frame_buffer.h"
#include "render/frame_geometry.h"
#include "render/frame_gif.h"
#include "render/frame_steps.h"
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

}  // namespace

template <TwinShading Shading>
int run_twinview(int argc, char** argv) {
    const int count = argc - 1;
    if ((count != 16 && count != 18) || (argv[1][0] == '-' && argv[4][0] == '-')) fatal_usage(usage);
    const ViewArguments args = check_view_arguments(argv + 7, count == 18);
    bool grey = args.grey;
    const ColourTable first_colours = read_colour_table(argv[3]);
    const ColourTable second_colours = read_colour_table(argv[6]);
    const TwinStacks stacks =
        load_twin_stacks({argv[1], argv[2]}, {argv[4], argv[5]}, first_colours, second_colours, grey);
    TwinSweep sweep(stacks);
    const StackExtent e = stacks.extent;
    const FrameGeometry geometry =
        frame_geometry(e.width, e.height, e.count, args.size, args.unit_x, args.unit_y, args.unit_z);
    const VoxelUnits units{geometry.unit_x, geometry.unit_y, geometry.unit_z};
    FrameBuffer frame(geometry.side, grey);
    frame.set_shading(args.gamma, args.bias);
    const GifFile out(args.gif);
    GifWriter gif(out.stream());
    gif_begin_frames(gif, frame);
    FrameSteps steps(frame, gif, geometry.box, args.background, args.foreground);

    ViewScriptReader script(stdin);
    while (const char* piece = script.next_piece()) {
        const CutLine line = parse_cut_line(piece);
        for (int k = 0; k < line.count; ++k) {
            const double t = script_angle(line.t0, line.dt, k), p = script_angle(line.p0, line.dp, k);
            if (!finite_view(t, p)) continue;
            const long long split = cut_split_row(line, k);
            auto faces = [&](RenderView& view) {
                draw_cut_faces<Shading>(sweep, view, frame, units, split, t, p, args.gamma, args.bias);
                if constexpr (Shading == TwinShading::depth_gradient)
                    view.shade_from_depth(t, p, [&](int c, int r, double s) { frame.frame_shade(c, r, s); });
            };
            // The cut plane's outline, after the box's, only while the split lies inside.
            auto cut_plane = [&](RenderView&) {
                if (split < 1 || split > e.height - 1) return;
                const double X = geometry.box.x, Z = geometry.box.z, ys = static_cast<double>(split) * units[1];
                steps.draw_foreground_line({0, ys, 0}, {0, ys, Z});
                steps.draw_foreground_line({0, ys, Z}, {X, ys, Z});
                steps.draw_foreground_line({X, ys, Z}, {X, ys, 0});
                steps.draw_foreground_line({X, ys, 0}, {0, ys, 0});
            };
            steps.render_frame(t, p, faces, cut_plane);
        }
    }
    gif.gif_end();
    return 0;
}

template int run_twinview<TwinShading::depth_gradient>(int, char**);
template int run_twinview<TwinShading::flat>(int, char**);

}  // namespace slicemesh
