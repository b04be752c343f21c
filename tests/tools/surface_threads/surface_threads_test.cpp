// The surface programs give the same bytes, the same warnings and the same failures
// whatever the number of worker threads.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/binary_stl_reader.h"
#include "tests/support/run_program.h"
#include "tests/support/surface_check.h"
#include "tests/support/temp_dir.h"
#include "tests/support/thread_runs.h"
#include "tests/support/tiff_builder.h"
#include "tests/support/voxel_model.h"

namespace slicemesh {
namespace {

using test::read_file;
using test::run_program;
using test::TempDir;
using test::VoxelModel;

// What a run leaves: its streams, status and output file.
struct Outcome {
    test::ProgramResult result;
    std::string file;  // tintfacets' STL, or "<none>"
};

Outcome plainfacets(const std::string& dir, const std::string& names, const std::string& ranges,
                    const std::string& setting) {
    return {run_program("plainfacets", {dir, names, ranges}, "", {setting}), "<none>"};
}

Outcome tintfacets(const TempDir& out, const std::string& dir, const std::string& names, const std::string& colours,
                   const std::string& setting) {
    const std::string stl = out.file("out.stl");
    std::filesystem::remove(stl);
    test::ProgramResult r = run_program("tintfacets", {dir, names, colours, stl}, "", {setting});
    return {r, std::filesystem::exists(stl) ? read_file(stl) : "<none>"};
}

// Runs the program under every thread setting; every outcome must equal the one-thread one.
template <typename Run>
void expect_same_for_every_thread_count(Run run, const std::string& what) {
    const Outcome one = run(test::kThreadSettings.front());
    for (const std::string& setting : test::kThreadSettings) {
        const Outcome other = run(setting);
        std::string label = what;
        label.append(", ").append(setting);
        EXPECT_EQ(other.result.status, one.result.status) << label;
        EXPECT_EQ(other.result.err, one.result.err) << label;
        EXPECT_TRUE(other.result.out == one.result.out) << label << ": standard output differs";
        EXPECT_TRUE(other.file == one.file) << label << ": the STL file differs";
    }
}

// Overlapping balls of four labels and scattered voxels, over more than 64 planes along
// every axis, so each direction is cut into several pieces.
VoxelModel blobs() {
    VoxelModel m(150, 131, 140);
    std::mt19937 rng(17);
    for (int b = 0; b < 12; ++b) {
        const int cx = static_cast<int>(rng() % 150), cy = static_cast<int>(rng() % 131), cz = static_cast<int>(rng() % 140);
        const int r = 8 + static_cast<int>(rng() % 25);
        const auto label = static_cast<std::uint8_t>(1 + b % 4);
        for (int z = std::max(0, cz - r); z < std::min(m.count, cz + r); ++z)
            for (int y = std::max(0, cy - r); y < std::min(m.height, cy + r); ++y)
                for (int x = std::max(0, cx - r); x < std::min(m.width, cx + r); ++x)
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz) < r * r) m.at(x, y, z) = label;
    }
    for (int k = 0; k < 3000; ++k)
        m.at(static_cast<int>(rng() % 150), static_cast<int>(rng() % 131), static_cast<int>(rng() % 140)) =
            static_cast<std::uint8_t>(1 + rng() % 5);
    return m;
}

TEST(SurfaceThreads, OutputIsTheSameForEveryThreadCount) {
    TempDir dir, out;
    const VoxelModel m = blobs();
    const std::string names = m.write(dir.path().string());
    const std::string colours = out.write("colours.txt", "0 255\n1 250 0 0\n2 0 250 0\n3 0 0 250\n5 90 90 10\n");
    expect_same_for_every_thread_count(
        [&](const std::string& setting) { return plainfacets(dir.path().string(), names, "1-3,5", setting); },
        "plainfacets");
    expect_same_for_every_thread_count(
        [&](const std::string& setting) { return tintfacets(out, dir.path().string(), names, colours, setting); },
        "tintfacets");
    // And that output is the surface of the voxels.
    const Outcome threaded = tintfacets(out, dir.path().string(), names, colours, "SLICEMESH_THREADS=3");
    ASSERT_EQ(threaded.result.status, 0) << threaded.result.err;
    const auto solid = [](std::uint8_t v) { return v == 1 || v == 2 || v == 3 || v == 5; };
    const auto word = [](std::uint8_t v) -> std::uint16_t {
        static const std::uint16_t words[6] = {0, 0xFC00, 0x83E0, 0x801F, 0, 0xAD61};
        return words[v];
    };
    test::check_stl_surface(test::parse_binary_stl(threaded.file), m, solid, word, {1, 1, 1});
}

// A real segmented volume: the CT sample that ships with the suite.
TEST(SurfaceThreads, TheSampleStackGivesTheSameBytes) {
    const std::string sample = std::string(SLICEMESH_SOURCE_DIR) + "/examples/ct-organs";
    TempDir out;
    expect_same_for_every_thread_count(
        [&](const std::string& setting) {
            return plainfacets(sample + "/slices", sample + "/names.txt", "1-255", setting);
        },
        "plainfacets");
    expect_same_for_every_thread_count(
        [&](const std::string& setting) {
            return tintfacets(out, sample + "/slices", sample + "/names.txt", sample + "/organs.txt", setting);
        },
        "tintfacets");
}

std::string slice_name(int z) {
    std::string name = "s";
    name.append(std::to_string(z)).append(".tif");
    return name;
}

// Warnings come in slice order and a failing slice ends the run exactly as with one
// thread, though later slices may already have been read.
TEST(SurfaceThreads, WarningsAndFailuresComeAsWithOneThread) {
    TempDir dir, out;
    namespace type = test::tiff_type;
    const std::string plain(6 * 4, '\1');
    const std::string good = test::TiffBuilder::image(6, 4, 8, {plain}).build();
    // One byte more than the image takes: a warning, and the slice is still read.
    std::string longer = plain;
    longer.push_back('!');
    const std::string extra = test::TiffBuilder::image(6, 4, 8, {longer}).build();
    std::string names;
    for (int z = 0; z < 40; ++z) {
        const std::string name = slice_name(z);
        dir.write(name, z % 7 == 3 ? extra : good);
        names.append(name).push_back('\n');
    }
    const std::string name_file = out.write("names.txt", names);
    const std::string colours = out.write("colours.txt", "1 255 0 0\n");
    for (const bool fails : {false, true}) {
        // A strip shorter than its rows: found only when the slice is decoded.
        if (fails) dir.write(slice_name(25), test::TiffBuilder::image(6, 4, 8, {"\1\1"}).build());
        expect_same_for_every_thread_count(
            [&](const std::string& setting) { return plainfacets(dir.path().string(), name_file, "1", setting); },
            fails ? "plainfacets, failing" : "plainfacets");
        expect_same_for_every_thread_count(
            [&](const std::string& setting) {
                return tintfacets(out, dir.path().string(), name_file, colours, setting);
            },
            fails ? "tintfacets, failing" : "tintfacets");
    }
    const Outcome failing = tintfacets(out, dir.path().string(), name_file, colours, "SLICEMESH_THREADS=4");
    std::string want;
    for (int z = 3; z < 25; z += 7)
        want.append(dir.file(slice_name(z))).append(" : too many codes (warning).\n");
    want.append(dir.file(slice_name(25))).append(" : too few codes.\n");
    EXPECT_EQ(failing.result.err, want);
    EXPECT_EQ(failing.result.status, 1);
    EXPECT_EQ(failing.file, "<none>");
}

}  // namespace
}  // namespace slicemesh
