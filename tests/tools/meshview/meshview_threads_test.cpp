// meshview under every thread setting: the frames are drawn and encoded on worker threads
// and written in script order, so the stream is the one thread's stream byte for byte.
// Run under ThreadSanitizer with --gtest_filter='*Threads*'.
#include <gtest/gtest.h>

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
using test::ProgramResult;
using test::run_program;
using test::TempDir;

// Lines of many frames (more than the frames in flight), lines of one frame each, lines
// without frames, and frames skipped for angles that are not finite: 40 + 1 + 1 + 150 +
// 1 + 30 frames.
std::string script() {
    std::string s = "0 20 7 3 40\nnan 0\n10 10\n0 0 1e308 0 3\n\n1 2 3\n5 -30 11 2 150\n40 inf 0 0 2\n30 nan\n1 1\n";
    for (int k = 0; k < 30; ++k) s += std::to_string(12 * k) + " 15\n";
    return s;
}
constexpr std::size_t kFrames = 223;

// Four labels in blocks, so that frames hold many colours and shades.
struct Scene {
    TempDir dir;
    std::string names;

    Scene() {
        test::VoxelModel m(12, 10, 8);
        m.fill(1, 1, 0, 11, 9, 2, 1);
        m.fill(2, 2, 2, 7, 8, 7, 2);
        m.fill(7, 3, 2, 10, 6, 5, 3);
        m.fill(4, 0, 5, 6, 10, 8, 4);
        names = m.write(dir.path().string());
    }
    std::vector<std::string> args(const std::string& colours, const std::string& gif) const {
        return {dir.path().string(), names, colours, "48", "1.5", "30", "0", "0", "0", "255", "255", "255", gif};
    }
};

struct Mode {
    const char* desc;
    const char* colours;
    bool grey;
};
const Mode kModes[] = {
    {"grey", "0 255\n1 200 200 200\n2 90 90 90\n3 150 150 150\n4 250 250 250\n", true},
    {"colour", "0 255\n1 255 0 0\n2 0 90 255\n3 20 200 20\n4 250 250 0\n", false},
};

TEST(MeshviewThreads, EveryThreadSettingWritesTheSameStream) {
    Scene scene;
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.desc);
        const std::string colours = scene.dir.write(std::string(mode.desc) + ".txt", mode.colours);
        const std::string out = test::same_output_for_every_setting("meshview", scene.args(colours, "-"), script());
        const DecodedGif d = decode_gif(out);
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.images.size(), kFrames);
        EXPECT_EQ(d.global_table.has_value(), mode.grey);
        for (const test::DecodedImage& image : d.images) EXPECT_EQ(image.local_table.has_value(), !mode.grey);
    }
}

// A file that stops taking bytes part-way through the frames: every setting leaves the
// same bytes in it and fails with the same message.
TEST(MeshviewThreads, AStreamThatFailsAfterSomeFramesFailsAlikeWhateverTheThreadCount) {
    Scene scene;
    const std::string colours = scene.dir.write("colour.txt", kModes[1].colours);
    const std::string whole = run_program("meshview", scene.args(colours, "-"), script()).out;
    const std::string gif = scene.dir.file("limited.gif");
    for (int blocks : {3, 200}) {
        SCOPED_TRACE(blocks);
        test::same_failure_for_every_setting("meshview", scene.args(colours, gif), gif, script(), whole, blocks);
    }
}

}  // namespace
}  // namespace slicemesh
