// Both builds of the cut view under every thread setting: each worker sweeps with its own
// grids and draws into its own frame, and the images are written in script order, so the
// stream is the one thread's stream byte for byte. Run under ThreadSanitizer with
// --gtest_filter='*Threads*'.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/render/gif_decode.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thread_runs.h"
#include "tests/support/voxel_model.h"

namespace slicemesh {
namespace {

using test::decode_gif;
using test::DecodedGif;
using test::run_program;
using test::TempDir;
using test::VoxelModel;

const char* const kBuilds[] = {"twinview", "twinview-flat"};

// Lines of many frames with the split sliding through the stack (more frames than are in
// flight), lines of one frame each, lines without frames, and frames skipped for angles
// that are not finite: 40 + 1 + 1 + 90 + 1 + 20 frames.
std::string script() {
    std::string s = "0 0 20 1 7 3 40\n4 nan 0\n5 10 10\n3 0 0 0 0 1e308 3\n\n1 2\n12 5 -30 -1 11 2 90\n"
                    "4 40 inf 0 0 0 2\n9 30 20\n";
    for (int k = 0; k < 20; ++k) s += std::to_string(k % 11) + " " + std::to_string(17 * k) + " 15\n";
    return s;
}
constexpr std::size_t kFrames = 153;

// Two different stacks, cut against each other.
struct Scene {
    TempDir dir;
    std::array<std::string, 2> first, second;

    Scene() {
        VoxelModel a(9, 10, 7);
        a.fill(1, 1, 0, 8, 9, 2, 1);
        a.fill(2, 2, 2, 6, 8, 6, 2);
        a.fill(5, 0, 3, 9, 4, 7, 3);
        VoxelModel b(9, 10, 7);
        b.fill(0, 2, 1, 9, 8, 6, 2);
        b.fill(3, 3, 0, 6, 10, 7, 1);
        first = write("a", a);
        second = write("b", b);
    }
    std::array<std::string, 2> write(const std::string& name, const VoxelModel& m) const {
        const std::filesystem::path folder = dir.path() / name;
        std::filesystem::create_directories(folder);
        return {folder.string(), m.write(folder.string())};
    }
    std::vector<std::string> args(const std::string& colours_one, const std::string& colours_two,
                                  const std::string& gif) const {
        return {first[0],  first[1], colours_one, second[0], second[1], colours_two, "48", "1.5",
                "30",      "0",      "0",         "0",       "255",     "255",       "255", gif};
    }
};

struct Mode {
    const char* desc;
    const char* one;
    const char* two;
    bool grey;
};
const Mode kModes[] = {
    {"grey", "1 200 200 200\n2 90 90 90\n3 150 150 150\n", "1 250 250 250\n2 120 120 120\n", true},
    {"colour", "1 255 0 0\n2 0 90 255\n3 20 200 20\n", "1 250 250 0\n2 0 200 200\n", false},
};

TEST(TwinviewThreads, EveryThreadSettingWritesTheSameStream) {
    Scene scene;
    for (const char* build : kBuilds) {
        for (const Mode& mode : kModes) {
            SCOPED_TRACE(std::string(build) + " " + mode.desc);
            const std::string one = scene.dir.write(std::string(mode.desc) + "1.txt", mode.one);
            const std::string two = scene.dir.write(std::string(mode.desc) + "2.txt", mode.two);
            const std::string out = test::same_output_for_every_setting(build, scene.args(one, two, "-"), script());
            const DecodedGif d = decode_gif(out);
            ASSERT_TRUE(d.ok) << d.error;
            EXPECT_EQ(d.images.size(), kFrames);
            EXPECT_EQ(d.global_table.has_value(), mode.grey);
            for (const test::DecodedImage& image : d.images) EXPECT_EQ(image.local_table.has_value(), !mode.grey);
        }
    }
}

// A file that stops taking bytes part-way through the frames: every setting leaves the
// same bytes in it and fails with the same message.
TEST(TwinviewThreads, AStreamThatFailsAfterSomeFramesFailsAlikeWhateverTheThreadCount) {
    Scene scene;
    const std::string one = scene.dir.write("one.txt", kModes[1].one), two = scene.dir.write("two.txt", kModes[1].two);
    const std::string gif = scene.dir.file("limited.gif");
    for (const char* build : kBuilds) {
        const std::string whole = run_program(build, scene.args(one, two, "-"), script()).out;
        for (int blocks : {2, 150}) {
            SCOPED_TRACE(std::string(build) + " " + std::to_string(blocks));
            test::same_failure_for_every_setting(build, scene.args(one, two, gif), gif, script(), whole, blocks);
        }
    }
}

}  // namespace
}  // namespace slicemesh
