// twinview_bench [DATA]: times the cut view on a stack written by the shared phantom
// generator (DATA holds slices/ and names.txt; by default /tmp/voxbench-tw/organs-256-raw,
// made by /usr/bin/python3 ../shared/bench/phantoms.py --out /tmp/voxbench-tw). Both
// stacks are that stack: stack 1 shows labels 1-255 in the 255 colours of
// ../shared/bench/run.py, stack 2 only labels 1-3. 36 frames of 512 x 512 pixels, gamma
// 1, bias 40, black background, white outline, script "0 0 20 7 10 0 36" (the split row
// sliding by 7 rows, the view turning by 10 degrees a frame). Each build's frame is split
// into sweep (work grid and outline triangulation), draw (placement, fill and the
// triangles), shade (build A's depth-gradient pass) and encode (outlines and the GIF
// image); times are CPU seconds of this one thread. Then both programs run whole (loading
// included), timed by their CPU seconds, and by the wall clock on 1 and on 2 worker
// threads (SLICEMESH_THREADS). Run by hand from a Release build configured with -DSLICEMESH_BENCH=ON.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/plainfacets/bench_support.h"
#include "render/cut_line.h"
#include "render/frame_buffer.h"
#include "render/frame_geometry.h"
#include "render/frame_gif.h"
#include "render/frame_steps.h"
#include "render/gif_writer.h"
#include "render/view_script.h"
#include "slicein/colour_table.h"
#include "surface/twin_faces.h"
#include "surface/twin_stacks.h"
#include "surface/twin_sweep.h"

namespace {

using namespace slicemesh;

using bench::cpu_now;

constexpr const char* kScript = "0 0 20 7 10 0 36\n";

// The triangles of one sweep, kept so that drawing them can be timed apart.
struct Recorded {
    int plane;
    int corners[6];
    std::int32_t key;
};
struct Recorder {
    std::vector<Recorded>& out;
    int plane = 0;
    void set_plane(int p) { plane = p; }
    void operator()(int xa, int ya, int xb, int yb, int xc, int yc, std::int32_t key) {
        out.push_back({plane, {xa, ya, xb, yb, xc, yc}, key});
    }
};

struct Phases {
    double sweep = 0, draw = 0, shade = 0, encode = 0;
    long triangles = 0;
};

template <TwinShading Shading>
Phases measure(const TwinStacks& stacks, bool grey) {
    const StackExtent e = stacks.extent;
    const FrameGeometry g = frame_geometry(e.width, e.height, e.count, 512, 0, 0, 0);
    const VoxelUnits units{g.unit_x, g.unit_y, g.unit_z};
    TwinSweep sweep(stacks);
    FrameBuffer frame(g.side, grey);
    frame.set_shading(1, 40);
    std::FILE* out = std::tmpfile();
    GifWriter gif(out);
    gif_begin_frames(gif, frame);
    FrameSteps steps(frame, g.box, {0, 0, 0}, Rgb{255, 255, 255});
    const CutLine line = parse_cut_line(kScript);
    Phases phases;
    std::vector<Recorded> axes[3];
    for (int k = 0; k < line.count; ++k) {
        const double t = script_angle(line.t0, line.dt, k), p = script_angle(line.p0, line.dp, k);
        const long long split = cut_split_row(line, k);
        const double a = cpu_now();
        double cosine[3];
        for (int axis = 0; axis < 3; ++axis) {
            axes[axis].clear();
            cosine[axis] = sweep_cosine(axis, t, p);
            if (cosine[axis] == 0) continue;
            Recorder recorder{axes[axis]};
            sweep.face_sweep(axis, cosine[axis] >= 0, split, recorder);
            phases.triangles += static_cast<long>(axes[axis].size());
        }
        const double b = cpu_now();
        RenderView& view = steps.begin_frame(t, p);
        for (int axis = 0; axis < 3; ++axis) {
            if (cosine[axis] == 0) continue;
            const bool flat = Shading == TwinShading::flat;
            CutFaceDrawer drawer(view, frame, axis, units, flat, flat ? flat_shade_factor(cosine[axis], 1, 40) : 1.0);
            for (const Recorded& r : axes[axis]) {
                drawer.set_plane(r.plane);
                drawer(r.corners[0], r.corners[1], r.corners[2], r.corners[3], r.corners[4], r.corners[5], r.key);
            }
        }
        const double c = cpu_now();
        if constexpr (Shading == TwinShading::depth_gradient)
            view.shade_from_depth(t, p, [&](int col, int row, double s) { frame.frame_shade(col, row, s); });
        const double d = cpu_now();
        steps.draw_box_outline();
        if (split >= 1 && split <= e.height - 1) {
            const double ys = static_cast<double>(split) * g.unit_y;
            steps.draw_foreground_line({0, ys, 0}, {0, ys, g.box.z});
        }
        steps.end_frame();
        gif_image_frame(gif, frame);
        const double f = cpu_now();
        phases.sweep += b - a;
        phases.draw += c - b;
        phases.shade += d - c;
        phases.encode += f - d;
    }
    gif.gif_end();
    std::fclose(out);
    return phases;
}

struct WholeRun {
    double cpu = -1;   // user and system seconds, -1 when the program failed
    double wall = -1;  // seconds
};

// Runs program with args, the script on standard input and the GIF to /dev/null; its CPU
// seconds (user and system), as the machine may be shared, and its wall seconds.
WholeRun run_whole(const char* program, const std::vector<std::string>& args, const std::string& script_path) {
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    const double start = bench::wall_now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (std::freopen(script_path.c_str(), "r", stdin) == nullptr) _exit(127);
        execv(program, argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double wall = bench::wall_now() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), wall};
}

// The whole program on SLICEMESH_THREADS=1 and =2: wall seconds (median of 7), frames per
// second, and the ratio.
void thread_rows(const char* build, const char* program, const std::vector<std::string>& args,
                 const std::string& script_path, int frames) {
    double wall[2] = {0, 0};
    for (int threads = 1; threads <= 2; ++threads) {
        setenv("SLICEMESH_THREADS", std::to_string(threads).c_str(), 1);
        std::vector<double> walls;
        for (int run = 0; run < 7; ++run) walls.push_back(run_whole(program, args, script_path).wall);
        std::sort(walls.begin(), walls.end());
        wall[threads - 1] = walls[walls.size() / 2];
    }
    unsetenv("SLICEMESH_THREADS");
    std::printf("| %s | %.3f | %.1f | %.3f | %.1f | %.2fx |\n", build, wall[0], frames / wall[0], wall[1],
                frames / wall[1], wall[0] / wall[1]);
}

void report(const char* build, const Phases& p, int frames, const WholeRun& whole) {
    const double per = 1000.0 / frames;
    const double whole_cpu = whole.cpu;
    std::printf("| %s | %.1f | %.1f | %.1f | %.1f | %.1f | %ld | %.1f | %.2f | %.1f |\n", build, p.sweep * per,
                p.draw * per, p.shade * per, p.encode * per, (p.sweep + p.draw + p.shade + p.encode) * per,
                p.triangles / frames, frames / (p.sweep + p.draw + p.shade + p.encode), whole_cpu, frames / whole_cpu);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string data = argc > 1 ? argv[1] : "/tmp/voxbench-tw/organs-256-raw";
    char dir[] = "/tmp/twinview-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) return 1;
    const std::string all = std::string(dir) + "/colours-255.txt", few = std::string(dir) + "/colours-1-3.txt";
    const std::string script = std::string(dir) + "/script.txt";
    // The shared harness's own 255-colour table; stack 2 shows its first three labels.
    const std::string make_tables =
        "/usr/bin/python3 -c \"import sys; sys.path.insert(0, '" SLICEMESH_SHARED_BENCH "'); import run; "
        "run.write_colour_table('" + all + "'); lines = open('" + all + "').read().splitlines(); "
        "open('" + few + "', 'w').write('0 255\\n' + '\\n'.join(lines[:3]) + '\\n')\"";
    if (std::system(make_tables.c_str()) != 0) {
        std::fprintf(stderr, "twinview_bench: the colour tables could not be written\n");
        return 1;
    }
    std::ofstream(script) << kScript;
    const std::string slices = data + "/slices", names = data + "/names.txt";
    const ColourTable first = read_colour_table(all), second = read_colour_table(few);
    const double load_start = cpu_now();
    bool grey = false;
    const TwinStacks stacks = load_twin_stacks({slices, names}, {slices, names}, first, second, grey);
    const double load = cpu_now() - load_start;
    const int frames = parse_cut_line(kScript).count;
    const std::vector<std::string> args = {slices, names, all, slices, names, few, "512", "1", "40",
                                           "0",    "0",   "0", "255", "255", "255", "/dev/null"};
    std::printf("stack %s: %d x %d x %d, loading %.3f s\n\n", data.c_str(), stacks.extent.width, stacks.extent.height,
                stacks.extent.count, load);
    std::printf("| build | sweep ms | draw ms | shade ms | encode ms | frame ms | triangles | frames/s | whole program CPU s | whole program frames/s |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    report("A twinview", measure<TwinShading::depth_gradient>(stacks, grey), frames,
           run_whole(SLICEMESH_TWINVIEW, args, script));
    report("B twinview-flat", measure<TwinShading::flat>(stacks, grey), frames,
           run_whole(SLICEMESH_TWINVIEW_FLAT, args, script));
    std::printf("\n| build | wall s, 1 thread | frames/s | wall s, 2 threads | frames/s | 1 / 2 threads |\n");
    std::printf("|---|---|---|---|---|---|\n");
    thread_rows("A twinview", SLICEMESH_TWINVIEW, args, script, frames);
    thread_rows("B twinview-flat", SLICEMESH_TWINVIEW_FLAT, args, script, frames);
    std::remove(all.c_str());
    std::remove(few.c_str());
    std::remove(script.c_str());
    rmdir(dir);
    return 0;
}
