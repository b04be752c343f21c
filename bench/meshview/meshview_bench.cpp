// meshview_bench [DATA ...]: times meshview's work on stacks written by the shared
// phantom generator (each DATA folder holds slices/ and names.txt; by default
// /tmp/voxbench/organs-256-raw): the trigon extraction once, then 36 frames of 512 x 512
// pixels 10 degrees apart at elevation 20, each split into drawing (placement, fill,
// trigons, outline) and encoding (the GIF image). Labels 1-255 are shown, each in its own
// colour; gamma 1, bias 40, black background, white outline. Times are CPU seconds of
// this one thread; then the frames as the program renders them on 1 and 2 worker
// threads, by the wall clock. Run by hand from a Release build configured with -DSLICEMESH_BENCH=ON.

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "render/frame_buffer.h"
#include "render/frame_geometry.h"
#include "render/frame_gif.h"
#include "render/frame_steps.h"
#include "render/gif_writer.h"
#include "render/trigon_renderer.h"
#include "render/view_arguments.h"
#include "render/view_script.h"
#include "slicein/colour_table.h"
#include "slicein/slice_list.h"
#include "surface/extract_trigons.h"

namespace {

using namespace slicemesh;

double cpu_now() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// hsv to rgb in 0..1, as the usual six-sector formula.
std::array<double, 3> hsv(double h, double s, double v) {
    const int i = static_cast<int>(h * 6.0);
    const double f = h * 6.0 - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i % 6) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
    }
}

// The shared benchmark's colour table: 255 colours, none grey, with pairwise different
// STL colour words (golden-angle hues, each component in the middle of its 5-bit bucket).
std::string write_colours(const std::string& path) {
    std::ofstream out(path);
    std::vector<std::array<int, 3>> used;
    for (int i = 0, v = 1; v <= 255; ++i) {
        const double h = std::fmod(i * 0.6180339887, 1.0);
        const double s = 0.55 + 0.45 * ((i * 7) % 5) / 4, value = 0.65 + 0.35 * ((i * 3) % 4) / 3;
        const std::array<double, 3> c = hsv(h, s, value);
        std::array<int, 3> rgb;
        for (int k = 0; k < 3; ++k) rgb[static_cast<std::size_t>(k)] = std::min(31, static_cast<int>(c[static_cast<std::size_t>(k)] * 32));
        bool seen = false;
        for (const auto& u : used) seen = seen || u == rgb;
        if (seen || (rgb[0] == rgb[1] && rgb[1] == rgb[2])) continue;
        used.push_back(rgb);
        out << v << ' ' << v << ' ' << rgb[0] * 8 + 4 << ' ' << rgb[1] * 8 + 4 << ' ' << rgb[2] * 8 + 4 << '\n';
        ++v;
    }
    return path;
}

double wall_now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The frames as the program renders them, on SLICEMESH_THREADS=1 and =2 worker threads:
// the wall time of the 36 frames (median of 7), as frames per second, and the ratio.
void thread_rows(const SliceList& list, bool grey, const TrigonLists& lists) {
    ViewArguments args;
    args.size = 512;
    args.gamma = 1;
    args.bias = 40;
    args.background = {0, 0, 0};
    args.foreground = Rgb{255, 255, 255};
    args.gif = "/dev/null";
    double per_second[2] = {0, 0};
    for (int threads = 1; threads <= 2; ++threads) {
        setenv("SLICEMESH_THREADS", std::to_string(threads).c_str(), 1);
        std::vector<double> walls;
        for (int run = 0; run < 7; ++run) {
            std::FILE* script = std::tmpfile();
            std::fputs("0 20 10 0 36\n", script);
            std::rewind(script);
            const double start = wall_now();
            render_trigons({list.width, list.height, list.count}, args, grey, lists, script);
            walls.push_back(wall_now() - start);
            std::fclose(script);
        }
        std::sort(walls.begin(), walls.end());
        per_second[threads - 1] = 36 / walls[walls.size() / 2];
        std::printf("|   frames on %d thread%s, wall | | | | | %.1f | |\n", threads, threads > 1 ? "s" : "",
                    per_second[threads - 1]);
    }
    std::printf("|   2 threads / 1 thread | | | | | %.2fx | |\n", per_second[1] / per_second[0]);
}

void measure(const std::string& data, const std::string& colours_path) {
    const double start = cpu_now();
    const SliceList list = read_slice_list(data + "/slices", data + "/names.txt", SampleForm::bits8);
    const ColourTable colours = read_colour_table(colours_path);
    TrigonLists lists;
    bool grey = false;
    extract_trigons(list, colours, std::nullopt, lists, grey);
    const double extraction = cpu_now() - start;
    std::size_t trigons = 0;
    for (const TrigonList& l : lists) trigons += l.records.size();

    const FrameGeometry g = frame_geometry(list.width, list.height, list.count, 512, 0, 0, 0);
    FrameBuffer frame(g.side, grey);
    std::FILE* out = std::tmpfile();
    GifWriter gif(out);
    gif_begin_frames(gif, frame);
    const TrigonFrameDrawer drawer(lists, {g.unit_x, g.unit_y, g.unit_z}, 1.0, 40.0);
    FrameSteps steps(frame, g.box, {0, 0, 0}, Rgb{255, 255, 255});
    const int frames = 36;
    double drawing = 0, encoding = 0;
    for (int k = 0; k < frames; ++k) {
        const double t = script_angle(0, 10, k), p = script_angle(20, 0, k);
        const double a = cpu_now();
        RenderView& view = steps.begin_frame(t, p);
        drawer.draw(view, frame, t, p);
        steps.draw_box_outline();
        view.render_release();
        const double b = cpu_now();
        gif_image_frame(gif, frame);
        encoding += cpu_now() - b;
        drawing += b - a;
    }
    gif.gif_end();
    const long bytes = std::ftell(out);
    std::fclose(out);
    const std::size_t slash = data.find_last_of('/');
    std::printf("| %s | %zu | %.3f | %.2f | %.2f | %.1f | %ld |\n", data.substr(slash + 1).c_str(), trigons, extraction,
                1000 * drawing / frames, 1000 * encoding / frames, frames / (drawing + encoding), bytes);
    thread_rows(list, grey, lists);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> data;
    for (int i = 1; i < argc; ++i) data.push_back(argv[i]);
    if (data.empty()) data.push_back("/tmp/voxbench/organs-256-raw");
    char dir[] = "/tmp/meshview-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) return 1;
    const std::string colours = write_colours(std::string(dir) + "/colours.txt");
    std::printf("| stack | trigons | extraction s | drawing ms/frame | encoding ms/frame | frames/s | GIF bytes |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const std::string& d : data) measure(d, colours);
    std::remove(colours.c_str());
    rmdir(dir);
    return 0;
}
