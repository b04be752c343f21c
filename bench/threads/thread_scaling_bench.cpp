// thread_scaling_bench [threads [size ...]]: each surface and view program on the generated
// stacks (default 256 and 512 voxels a side), run whole with SLICEMESH_THREADS=1 and =threads
// (default: every hardware thread) in turn, five times each: the median wall times, their
// ratio, the peak memory per voxel, and whether both runs wrote the same bytes. Run by hand
// from a Release build configured with -DSLICEMESH_BENCH=ON, on an otherwise idle machine.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/thread_count.h"
#include "bench/plainfacets/bench_support.h"
#include "bench/plainfacets/phantom_stack.h"

namespace {

using namespace slicemesh;

// Compares two files block by block: this process must stay small, as a child's peak
// memory starts from its parent's at the fork.
bool same_bytes(const std::string& a, const std::string& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    if (!fa || !fb) return false;
    std::vector<char> ba(1 << 16), bb(1 << 16);
    std::size_t total = 0;
    for (;;) {
        fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
        fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
        if (fa.gcount() != fb.gcount()) return false;
        if (fa.gcount() == 0) return total != 0;
        total += static_cast<std::size_t>(fa.gcount());
        if (!std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin())) return false;
    }
}

struct Program {
    const char* name;
    std::vector<std::string> args;  // after the program name; "OUT" is the output file
    std::string script;             // the view script on standard input, if any
};

struct Timing {
    double median_wall = 0;
    long peak_kib = 0;
};

Timing time_program(const Program& p, const std::string& threads, const std::string& out) {
    ::setenv("SLICEMESH_THREADS", threads.c_str(), 1);
    std::vector<double> walls;
    Timing t;
    for (int run = 0; run < 5; ++run) {
        std::vector<std::string> args = {p.name};
        bool to_stdout = true;
        for (const std::string& a : p.args) {
            args.push_back(a == "OUT" ? out : a);
            if (a == "OUT") to_stdout = false;
        }
        std::string program = std::string(SLICEMESH_BIN_DIR) + "/" + p.name;
        // The last run's output goes before the clock starts, as the shared harness does:
        // truncating hundreds of MB of cached file is not the program's work.
        std::remove(out.c_str());
        bench::ProgramRun r;
        if (p.script.empty()) {
            r = bench::run_timed(program, args, to_stdout ? out : "");
        } else {
            // The script comes through a file on standard input.
            const std::string script = out + ".script";
            std::ofstream(script) << p.script;
            std::vector<std::string> shell = {"sh", "-c", "exec \"$0\" \"$@\" < \"" + script + "\""};
            shell.push_back(program);
            shell.insert(shell.end(), args.begin() + 1, args.end());
            r = bench::run_timed("/bin/sh", shell);
        }
        walls.push_back(r.wall);
        t.peak_kib = std::max(t.peak_kib, r.peak_kib);
    }
    std::sort(walls.begin(), walls.end());
    t.median_wall = walls[walls.size() / 2];
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    const int threads = argc > 1 ? std::max(1, std::atoi(argv[1])) : thread_count();
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {256, 512};
    const std::string n = std::to_string(threads);
    std::printf("| stack | program | 1 thread s | %d threads s | ratio | peak MiB (1 / %d) | bytes per voxel (%d) | same bytes |\n",
                threads, threads, threads);
    std::printf("|---|---|---|---|---|---|---|---|\n");
    auto row = [&](bench::Phantom kind, int size, const std::string& dir) {
        const std::string names = bench::PhantomStack(kind, size).write(dir);
        const std::string colours = dir + "/colours.txt";
        {
            std::ofstream f(colours);
            for (int v = 1; v <= 255; ++v) f << v << ' ' << (v * 37) % 256 << ' ' << (v * 91) % 256 << ' ' << (v * 53) % 256 << '\n';
        }
        const std::vector<Program> programs = {
            {"plainfacets", {dir, names, "1-255"}, ""},
            {"tintfacets", {dir, names, colours, "OUT"}, ""},
            {"meshview", {dir, names, colours, "512", "1", "40", "0", "0", "0", "255", "255", "255", "OUT"}, "0 20 10 0 36\n"},
            {"twinview", {dir, names, colours, dir, names, colours, "512", "1", "40", "0", "0", "0", "255", "255", "255", "OUT"},
             "0 0 20 " + std::to_string(size / 4) + " 10 0 24\n"},
        };
        const double voxels = static_cast<double>(size) * size * size;
        for (const Program& p : programs) {
            const Timing one = time_program(p, "1", dir + "/one.out");
            const Timing many = time_program(p, n, dir + "/many.out");
            std::printf("| %s-%d | %s | %.3f | %.3f | %.2f | %.1f / %.1f | %.2f | %s |\n", bench::phantom_name(kind), size,
                        p.name, one.median_wall, many.median_wall, one.median_wall / many.median_wall,
                        one.peak_kib / 1024.0, many.peak_kib / 1024.0, many.peak_kib * 1024.0 / voxels,
                        same_bytes(dir + "/one.out", dir + "/many.out") ? "yes" : "NO");
        }
    };
    return bench::for_each_phantom(sizes, "thread-bench", row) ? 0 : 1;
}
