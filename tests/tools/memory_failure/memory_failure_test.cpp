// Memory that runs out must end a program with a message and status 1: never an abort,
// and never a partial result where the failure could have come first.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tiff_writer.h"
#include "tests/tools/memory_failure/failing_allocator.h"
#include "tools/plainconvert/plainconvert.h"
#include "tools/plainfacets/plainfacets.h"
#include "tools/tintconvert/tintconvert.h"
#include "tools/tintfacets/tintfacets.h"

namespace slicemesh {
namespace {

using test::read_file;
using test::TempDir;

struct InProcessRun {
    int status = -1;  // exit status, or 128 + signal
    std::string out, err;
};

// Runs body in a child process with allocation fail_at failing and the given thread
// count; stdout and stderr go to files in dir.
InProcessRun run_failing(const TempDir& dir, int (*body)(int, char**), std::vector<std::string> args, long fail_at,
                         const char* threads = "1") {
    const std::string out_path = dir.file("stdout"), err_path = dir.file("stderr");
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::setenv("SLICEMESH_THREADS", threads, 1);
        test::fail_allocation(fail_at);
        int status = run_main(body, static_cast<int>(args.size()), argv.data());
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(status);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    InProcessRun r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.out = read_file(out_path);
    r.err = read_file(err_path);
    return r;
}

bool is_memory_message(const std::string& err) {
    for (const char* m : {"memory allocation error.\n", "work memory allocation error.\n",
                          "list memory allocation error.\n", "array memory allocation error.\n",
                          "trigon memory allocation error.\n", " : no allocatable memory for cell.\n",
                          " : no memory for paths.\n", " : no memory for path.\n",
                          " : no allocatable memory for strip offset.\n",
                          " : no allocatable memory for strip bytes count.\n"})
        if (err.ends_with(m) && err.find('\n') == err.size() - 1) return true;
    return false;
}
// Only the triangulation's own memory may run out once output has begun.
bool fails_while_writing(const std::string& err) {
    return err == "list memory allocation error.\n" || err == "array memory allocation error.\n";
}

struct Program {
    const char* name;
    int (*body)(int, char**);
    std::vector<std::string> args;  // without the program name
    std::string output_file;        // empty: the output is standard output
    bool output_may_be_partial;     // the format allows a cut document on failure
};

// The cleanliness every failing run must show.
void expect_clean_failure(const InProcessRun& r, const Program& p) {
    ASSERT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(is_memory_message(r.err)) << r.err;
    if (!fails_while_writing(r.err) && !p.output_may_be_partial) {
        if (p.output_file.empty())
            EXPECT_EQ(r.out, "");
        else
            EXPECT_FALSE(std::filesystem::exists(p.output_file));
    }
}

// Every allocation of a run fails once, in turn, until a run needs no more than were
// counted: each failing run ends with status 1 and a memory message, and leaves no output
// where the failure comes before the output starts; the run without failure matches a
// plain one.
void fail_each_allocation(const TempDir& dir, const Program& p) {
    std::vector<std::string> args = p.args;
    args.insert(args.begin(), p.name);
    const InProcessRun clean = run_failing(dir, p.body, args, -1);
    ASSERT_EQ(clean.status, 0) << clean.err;
    const std::string clean_file = p.output_file.empty() ? clean.out : read_file(p.output_file);
    int failures = 0;
    for (long n = 0;; ++n) {
        SCOPED_TRACE(std::string(p.name) + " failing allocation " + std::to_string(n));
        if (!p.output_file.empty()) std::filesystem::remove(p.output_file);
        const InProcessRun r = run_failing(dir, p.body, args, n);
        if (r.status == 0) {
            EXPECT_EQ(p.output_file.empty() ? r.out : read_file(p.output_file), clean_file);
            break;
        }
        ++failures;
        expect_clean_failure(r, p);
        if (testing::Test::HasFatalFailure()) return;
        ASSERT_LT(n, 100000) << "the run never completed";
    }
    EXPECT_GT(failures, 10);
}

// The same with worker threads, whose allocations interleave: a failure may now also
// cost a thread (the run then completes), so every run either completes with the clean
// output or fails cleanly, until a long series of runs all complete.
void fail_each_allocation_threaded(const TempDir& dir, const Program& p) {
    std::vector<std::string> args = p.args;
    args.insert(args.begin(), p.name);
    const InProcessRun clean = run_failing(dir, p.body, args, -1, "3");
    ASSERT_EQ(clean.status, 0) << clean.err;
    const std::string clean_file = p.output_file.empty() ? clean.out : read_file(p.output_file);
    int failures = 0;
    for (long n = 0, completed = 0; completed < 50; ++n) {
        SCOPED_TRACE(std::string(p.name) + " with threads, failing allocation " + std::to_string(n));
        if (!p.output_file.empty()) std::filesystem::remove(p.output_file);
        const InProcessRun r = run_failing(dir, p.body, args, n, "3");
        if (r.status == 0) {
            EXPECT_EQ(p.output_file.empty() ? r.out : read_file(p.output_file), clean_file);
            ++completed;
            continue;
        }
        completed = 0;
        ++failures;
        expect_clean_failure(r, p);
        if (testing::Test::HasFatalFailure()) return;
        ASSERT_LT(n, 100000) << "the runs never completed";
    }
    EXPECT_GT(failures, 10);
}

// A small stack with several labels, so that every module allocates.
std::string small_stack(const TempDir& dir) {
    std::vector<std::vector<std::uint16_t>> slices;
    for (int z = 0; z < 3; ++z) {
        std::vector<std::uint16_t> s(5 * 4, 0);
        for (int i = 0; i < 20; ++i) s[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>((i * 7 + z) % 4);
        slices.push_back(s);
    }
    return test::write_stack(dir.path().string(), 5, 4, slices);
}

// Six face files of three records each; any bytes are valid records.
void write_face_set(const TempDir& dir, char form, std::size_t record_size) {
    for (const char* suffix : {"mx", "px", "my", "py", "mz", "pz"}) {
        std::string bytes;
        for (std::size_t i = 0; i < 3 * record_size; ++i) bytes += static_cast<char>(i * 37 + suffix[1]);
        dir.write(std::string("set.") + suffix + "_" + form, bytes);
    }
}

TEST(MemoryFailure, EveryAllocationOfPlainfacetsFailsCleanly) {
    TempDir dir;
    const std::string names = small_stack(dir);
    fail_each_allocation(dir, {"plainfacets", run_plainfacets, {dir.path().string(), names, "1-3"}, "", false});
}

TEST(MemoryFailure, EveryAllocationOfTintfacetsFailsCleanly) {
    TempDir dir;
    const std::string names = small_stack(dir);
    const std::string colours = dir.write("colours.txt", "1 255 0 0\n2 0 255 0\n3 0 0 255\n");
    fail_each_allocation(dir, {"tintfacets", run_tintfacets, {dir.path().string(), names, colours, dir.file("o.stl")},
                               dir.file("o.stl"), false});
}

TEST(MemoryFailure, EveryAllocationOfTheSurfaceProgramsWithThreadsFailsCleanly) {
    TempDir dir;
    const std::string names = small_stack(dir);
    const std::string colours = dir.write("colours.txt", "1 255 0 0\n2 0 255 0\n3 0 0 255\n");
    fail_each_allocation_threaded(dir, {"plainfacets", run_plainfacets, {dir.path().string(), names, "1-3"}, "", false});
    fail_each_allocation_threaded(dir, {"tintfacets", run_tintfacets,
                                        {dir.path().string(), names, colours, dir.file("o.stl")}, dir.file("o.stl"),
                                        false});
}

TEST(MemoryFailure, EveryAllocationOfTheConvertersFailsCleanly) {
    TempDir dir;
    write_face_set(dir, 'm', 18);
    write_face_set(dir, 's', 16);
    const std::string set = dir.file("set");
    fail_each_allocation(dir, {"tintconvert", run_tintconvert, {set, dir.file("o.stl")}, dir.file("o.stl"), false});
    // The ASCII document goes out as far as it got, as on any other failure.
    fail_each_allocation(dir, {"plainconvert", run_plainconvert, {set}, "", true});
}

// A slice costs the memory of its image, not of its file: a valid 1 x 1 slice followed by
// 1 GiB of other data (a sparse file) decodes within a small memory limit.
TEST(MemoryFailure, SliceMemoryFollowsTheImageNotTheFile) {
    TempDir dir;
    test::write_tiff(dir.file("s.tif"), 1, 1, {1});
    const auto size = std::filesystem::file_size(dir.file("s.tif"));
    std::filesystem::resize_file(dir.file("s.tif"), size + (std::uintmax_t{1} << 30));
    const std::string names = dir.write("names.txt", "s.tif\n");
    const std::string colours = dir.write("colours.txt", "1 255 255 255\n");
#if defined(__SANITIZE_ADDRESS__)
    const std::string limited = "exec \"$0\" \"$@\"";  // no address space limit under the sanitizer
#else
    const std::string limited = "ulimit -v 150000 && exec \"$0\" \"$@\"";
#endif
    auto r = test::run_program("/bin/sh", {"-c", limited, test::program_path("tintfacets"), dir.path().string(),
                                           names, colours, dir.file("o.stl")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(dir.file("o.stl")).size(), 84u + 12u * 50u);
    r = test::run_program("/bin/sh",
                          {"-c", limited, test::program_path("plainfacets"), dir.path().string(), names, "1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("solid\n")) << r.out;
}

#if !defined(__SANITIZE_ADDRESS__)
// A real memory limit: a stack larger than the address space allowed. The sanitizer
// build reserves far more address space than any limit would leave, so it skips this.
TEST(MemoryFailure, StackBeyondTheMemoryLimitEndsWithAMessage) {
    TempDir dir;
    const int side = 1024;
    // Noise: rows of labels that runs cannot hold in less room, so the store needs a byte a voxel.
    std::vector<std::uint16_t> noise(side * side);
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint16_t>(1 + (i * 2654435761u >> 7) % 2);
    test::write_tiff(dir.file("s.tif"), side, side, noise);
    std::string names;
    for (int z = 0; z < 400; ++z) names += "s.tif\n";
    const std::string name_file = dir.write("names.txt", names);
    const std::string colours = dir.write("colours.txt", "1 255 255 255\n");
    const std::string limited = "ulimit -v 200000 && exec \"$0\" \"$@\"";
    {
        auto r = test::run_program("/bin/sh", {"-c", limited, test::program_path("tintfacets"), dir.path().string(),
                                               name_file, colours, dir.file("o.stl")});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(is_memory_message(r.err)) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("o.stl")));
    }
    {
        names.clear();
        for (int z = 0; z < 2000; ++z) names += "s.tif\n";
        dir.write("names.txt", names);
        auto r = test::run_program("/bin/sh",
                                   {"-c", limited, test::program_path("plainfacets"), dir.path().string(), name_file, "1"});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(is_memory_message(r.err)) << r.err;
        EXPECT_EQ(r.out, "");
    }
}
#endif

}  // namespace
}  // namespace slicemesh
