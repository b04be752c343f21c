// End-to-end runs of both builds of the cut view; every stream is decoded with giflib.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "render/frame_colours.h"
#include "tests/render/gif_decode.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/voxel_model.h"

namespace slicemesh {
namespace {

using test::decode_gif;
using test::DecodedGif;
using test::ProgramResult;
using test::run_program;
using test::TempDir;
using test::VoxelModel;

const std::string kUsage =
    "usage : twinview directory_1 nameFile_1 colorFile_1\n\t\t directory_2 nameFile_2 colorFile_2\n\t\t "
    "size|(unitX unitY unitZ) gamma bias bgR bgG bgB fgR fgG fgB GIF\n";
const char* const kBuilds[] = {"twinview", "twinview-flat"};

// Stacks and colour files in one temporary folder.
struct Fixture {
    TempDir dir;

    // Writes the model into its own folder; returns {directory, nameFile}.
    std::array<std::string, 2> stack(const std::string& name, const VoxelModel& m) const {
        const std::filesystem::path folder = dir.path() / name;
        std::filesystem::create_directories(folder);
        return {folder.string(), m.write(folder.string())};
    }
    std::string colours(const std::string& name, const std::string& text) const { return dir.write(name, text); }
    std::string file(const std::string& name) const { return dir.file(name); }
};

// The arguments of a run: two stacks (directory, nameFile, colorFile each) and the tail.
std::vector<std::string> arguments(const std::array<std::string, 2>& one, const std::string& colours_one,
                                   const std::array<std::string, 2>& two, const std::string& colours_two,
                                   const std::vector<std::string>& tail) {
    std::vector<std::string> a = {one[0], one[1], colours_one, two[0], two[1], colours_two};
    a.insert(a.end(), tail.begin(), tail.end());
    return a;
}

// size 64, gamma 1, bias 40, black background, foreground off, standard output.
std::vector<std::string> tail(std::array<int, 3> fg = {-1, -1, -1}, std::array<int, 3> bg = {0, 0, 0}) {
    return {"64", "1", "40", std::to_string(bg[0]), std::to_string(bg[1]), std::to_string(bg[2]),
            std::to_string(fg[0]), std::to_string(fg[1]), std::to_string(fg[2]), "-"};
}

using Frame = std::vector<Rgb>;

std::vector<Frame> frames_of(const DecodedGif& d) {
    std::vector<Frame> frames;
    for (const test::DecodedImage& image : d.images) {
        const std::vector<Rgb>& table = image.local_table ? *image.local_table : *d.global_table;
        Frame pixels;
        for (std::uint8_t index : image.pixels) pixels.push_back(table[index]);
        frames.push_back(pixels);
    }
    return frames;
}

// Runs a build and decodes its stream from standard output.
std::vector<Frame> render(const std::string& build, const std::vector<std::string>& args, const std::string& script,
                          DecodedGif* decoded = nullptr) {
    const ProgramResult r = run_program(build, args, script);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const DecodedGif d = decode_gif(r.out);
    EXPECT_TRUE(d.ok) << d.error;
    EXPECT_EQ(d.extension_blocks, 0);
    if (!r.out.empty()) {
        EXPECT_EQ(r.out.back(), ';');
    }
    if (decoded) *decoded = d;
    return frames_of(d);
}

std::set<std::array<int, 3>> colours_in(const Frame& pixels) {
    std::set<std::array<int, 3>> s;
    for (const Rgb& c : pixels) s.insert({c.red, c.green, c.blue});
    return s;
}

// Pixels with some red and no blue, and the other way round.
bool has_red_hue(const Frame& f) {
    for (const Rgb& c : f)
        if (c.red > 0 && c.blue == 0) return true;
    return false;
}
bool has_blue_hue(const Frame& f) {
    for (const Rgb& c : f)
        if (c.blue > 0 && c.red == 0) return true;
    return false;
}

// A 6 x 8 x 4 grid with a block of label 1 inside.
VoxelModel block_model() {
    VoxelModel m(6, 8, 4);
    m.fill(1, 1, 1, 5, 7, 4, 1);
    return m;
}

TEST(Twinview, ArgumentChecksInTheirOrder) {
    Fixture f;
    const auto a = f.stack("a", block_model());
    VoxelModel fewer_slices(6, 8, 3);
    fewer_slices.fill(0, 0, 0, 2, 2, 2, 1);
    const auto fewer = f.stack("fewer", fewer_slices);
    const std::string colours = f.colours("c.txt", "1 255 0 0\n");
    const std::string nothing = f.colours("none.txt", "0 255\n");
    const std::string lost = f.file("lost.txt");
    const std::string gif = f.file("out.gif");
    const std::string no_folder_gif = f.file("no/such/folder.gif");
    const std::array<std::string, 2> none = {"-", "-"};
    auto with = [&](std::vector<std::string> t) { return arguments(a, colours, a, colours, t); };
    struct Case {
        const char* desc;
        std::vector<std::string> args;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"15 arguments", with({"1", "40", "0", "0", "0", "0", "0", "0", gif}), kUsage},
        {"17 arguments", with({"1", "1", "1", "40", "0", "0", "0", "0", "0", "0", gif}), kUsage},
        {"19 arguments", with({"1", "1", "1", "1", "1", "40", "0", "0", "0", "0", "0", "0", gif}), kUsage},
        {"both directories '-'", arguments(none, colours, none, colours, tail()), kUsage},
        {"both directories begin with '-'", arguments({"-a", "x"}, colours, {"-b", "y"}, colours, tail()), kUsage},
        {"size 0", with({"0", "1", "40", "0", "0", "0", "0", "0", "0", gif}), "bad size.\n"},
        {"size not a number", with({"big", "1", "40", "0", "0", "0", "0", "0", "0", gif}), "bad size.\n"},
        {"unit y 0", with({"1", "0", "1", "1", "40", "0", "0", "0", "0", "0", "0", gif}), "bad unit.\n"},
        {"unit z negative", with({"1", "1", "-1", "1", "40", "0", "0", "0", "0", "0", "0", gif}), "bad unit.\n"},
        {"gamma 0", with({"64", "0", "40", "0", "0", "0", "0", "0", "0", gif}), "bad gamma.\n"},
        {"bias above 255", with({"64", "1", "255.5", "0", "0", "0", "0", "0", "0", gif}), "bad bias.\n"},
        {"background 256", with({"64", "1", "40", "0", "256", "0", "0", "0", "0", gif}), "bad background.\n"},
        {"background negative", with({"64", "1", "40", "0", "0", "-1", "0", "0", "0", gif}), "bad background.\n"},
        {"foreground 256", with({"64", "1", "40", "0", "0", "0", "-1", "256", "0", gif}), "bad foreground.\n"},
        // The numbers come before the colour tables, which come before the stacks.
        {"bad gamma before a lost colour file", arguments(a, lost, a, lost, {"64", "0", "40", "0", "0", "0", "0", "0", "0", gif}),
         "bad gamma.\n"},
        {"colour file 1 before colour file 2", arguments({"/nowhere", "n"}, lost, a, lost + "2", tail()),
         lost + " : file not found.\n"},
        {"colour file 2", arguments({"/nowhere", "n"}, colours, a, lost, tail()), lost + " : file not found.\n"},
        {"stack 1's name file", arguments({a[0], "/nowhere/n"}, colours, a, colours, tail()),
         "/nowhere/n : name file not open.\n"},
        {"stacks that differ in slice count", arguments(a, colours, fewer, colours, tail()), "bad pixel number.\n"},
        {"nothing shown", arguments(a, nothing, a, nothing, tail()), "no solid object.\n"},
        {"nothing shown, stack 2 missing", arguments(a, nothing, none, nothing, tail()), "no solid object.\n"},
        // The frame side is known before the frame exists or the output opens.
        {"frame side 65536", with({"65536", "1", "40", "0", "0", "0", "0", "0", "0", no_folder_gif}), "byte write error.\n"},
        {"units giving a side over 65535", with({"1e6", "1", "1", "1", "40", "0", "0", "0", "0", "0", "0", no_folder_gif}),
         "byte write error.\n"},
        {"infinite units", with({"1e308", "1e308", "1e308", "1", "40", "0", "0", "0", "0", "0", "0", no_folder_gif}),
         "byte write error.\n"},
        {"output not open", with({"64", "1", "40", "0", "0", "0", "0", "0", "0", no_folder_gif}), "GIF file not open.\n"},
    };
    for (const char* build : kBuilds)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(build) + ": " + c.desc);
            const ProgramResult r = run_program(build, c.args, "0 30 20\n");
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(r.out, "");
        }
}

TEST(Twinview, TheSplitRowChoosesTheStackOfEachRow) {
    Fixture f;
    const auto a = f.stack("a", block_model());
    const VoxelModel other_shape = [] {
        VoxelModel m(6, 8, 4);
        m.fill(0, 0, 0, 3, 8, 2, 1);
        return m;
    }();
    const auto b = f.stack("b", other_shape);
    const std::string red = f.colours("red.txt", "1 255 0 0\n"), blue = f.colours("blue.txt", "1 0 0 255\n");
    const int h = 8;
    // Split rows 0, h, h / 2, then a step that overflows 32 bits: 4e9 is far above h.
    const std::string script = "0 30 20\n8 30 20\n4 30 20\n0 30 20 2000000000 0 0 3\n-7 30 20\n";
    for (const char* build : kBuilds) {
        SCOPED_TRACE(build);
        const std::vector<Frame> frames = render(build, arguments(a, red, b, blue, tail()), script);
        ASSERT_EQ(frames.size(), 7u);
        const struct {
            std::size_t frame;
            bool red, blue;
        } expect[] = {{0, false, true}, {1, true, false}, {2, true, true}, {3, false, true},
                      {4, true, false}, {5, true, false}, {6, false, true}};
        for (const auto& e : expect) {
            SCOPED_TRACE(e.frame);
            EXPECT_EQ(has_red_hue(frames[e.frame]), e.red);
            EXPECT_EQ(has_blue_hue(frames[e.frame]), e.blue);
        }
        // Split 0 is stack 2 alone whatever stack 1 holds; split h is stack 1 alone.
        const auto c = f.stack("c", other_shape);
        EXPECT_EQ(render(build, arguments(c, red, b, blue, tail()), "0 30 20\n").at(0), frames[0]);
        EXPECT_EQ(render(build, arguments(a, red, c, red, tail()), std::to_string(h) + " 30 20\n").at(0), frames[1]);
    }
}

TEST(Twinview, TheCutPlaneIsOutlinedOnlyForSplitRowsInside) {
    Fixture f;
    const auto a = f.stack("a", block_model());
    const std::string grey = f.colours("grey.txt", "1 200 200 200\n");
    // The same stack and table on both sides: the faces do not depend on the split, so
    // whatever changes with it is the cut plane's outline.
    for (const char* build : kBuilds) {
        SCOPED_TRACE(build);
        const std::vector<Frame> frames =
            render(build, arguments(a, grey, a, grey, tail({0, 255, 0})), "0 30 20\n1 30 20\n7 30 20\n8 30 20\n-1 30 20\n99 30 20\n4 30 20\n");
        ASSERT_EQ(frames.size(), 7u);
        for (std::size_t k : {3u, 4u, 5u}) EXPECT_EQ(frames[k], frames[0]) << k;
        for (std::size_t k : {1u, 2u, 6u}) {
            SCOPED_TRACE(k);
            int changed = 0;
            for (std::size_t i = 0; i < frames[k].size(); ++i)
                if (!(frames[k][i] == frames[0][i])) {
                    ++changed;
                    EXPECT_EQ(frames[k][i], (Rgb{0, 255, 0}));
                }
            EXPECT_GT(changed, 10);
        }
        // One negative foreground component switches every outline off.
        const std::vector<Frame> off =
            render(build, arguments(a, grey, a, grey, tail({-1, 255, 0})), "0 30 20\n4 30 20\n");
        ASSERT_EQ(off.size(), 2u);
        EXPECT_EQ(off[0], off[1]);
        for (const Rgb& c : off[1]) EXPECT_FALSE(c == (Rgb{0, 255, 0}));
    }
}

TEST(Twinview, OneVolumeThroughTwoTablesShowsTheCutWhereTheyDisagree) {
    Fixture f;
    // Left half label 1, right half label 2, over the whole grid.
    VoxelModel m(6, 8, 4);
    m.fill(0, 0, 0, 3, 8, 4, 1);
    m.fill(3, 0, 0, 6, 8, 4, 2);
    const auto a = f.stack("a", m);
    // Both tables show label 1, in different colours; only table 1 shows label 2.
    const std::string one = f.colours("one.txt", "0 255\n1 255 0 0\n2 0 255 0\n");
    const std::string two = f.colours("two.txt", "0 255\n1 255 255 0\n");
    // Seen head-on from +y: the y faces nearest the viewer, unscaled in build B.
    DecodedGif d;
    const std::vector<Frame> frames = render("twinview-flat", arguments(a, one, a, two, tail()), "3 90 0\n8 90 0\n", &d);
    ASSERT_EQ(frames.size(), 2u);
    const std::set<std::array<int, 3>> cut = colours_in(frames[0]);
    // Label 1: stack 2's top face (yellow), never a cut face in stack 1's red; label 2: the
    // cut face of stack 1 (green), as stack 2 hides it.
    EXPECT_EQ(cut, (std::set<std::array<int, 3>>{{0, 0, 0}, {255, 255, 0}, {0, 255, 0}}));
    // With the split at h stack 1 alone shows: red and green.
    EXPECT_EQ(colours_in(frames[1]), (std::set<std::array<int, 3>>{{0, 0, 0}, {255, 0, 0}, {0, 255, 0}}));
}

TEST(Twinview, AMissingStackShowingLabelZeroFillsItsSideAndTheBox) {
    Fixture f;
    VoxelModel m(6, 8, 4);
    m.at(2, 3, 3) = 1;  // one voxel: alone its box would be a single voxel
    const auto a = f.stack("a", m);
    const std::string label_one = f.colours("one.txt", "1 0 0 255\n");
    const std::string zero_solid = f.colours("zero.txt", "0 255 0 0\n");
    const std::string zero_empty = f.colours("empty.txt", "0 255\n");
    const std::array<std::string, 2> none = {"-", "-"};
    for (const char* build : kBuilds) {
        SCOPED_TRACE(build);
        // From +z, split h: stack 1 (missing, label 0 solid) on every row.
        auto count_red = [](const Frame& fr) {
            int n = 0;
            for (const Rgb& c : fr) n += c.red > 0 && c.blue == 0;
            return n;
        };
        const std::vector<Frame> full = render(build, arguments(none, zero_solid, a, label_one, tail()), "8 0 90\n0 0 90\n");
        ASSERT_EQ(full.size(), 2u);
        // The box is the whole grid: 6 x 8 voxels of 64 / sqrt(116) pixels seen from above.
        const double u = 64 / std::sqrt(116.0);
        EXPECT_GT(count_red(full[0]), static_cast<int>(0.9 * (6 * u) * (8 * u)));
        EXPECT_FALSE(has_blue_hue(full[0]));
        // Split 0: stack 2 alone, its one voxel.
        EXPECT_EQ(count_red(full[1]), 0);
        EXPECT_TRUE(has_blue_hue(full[1]));
        // The same with the missing stack as stack 2.
        const std::vector<Frame> mirrored = render(build, arguments(a, label_one, none, zero_solid, tail()), "0 0 90\n");
        EXPECT_EQ(mirrored.at(0), full[0]);
        // A missing stack that leaves label 0 empty adds nothing.
        const std::vector<Frame> empty = render(build, arguments(none, zero_empty, a, label_one, tail()), "8 0 90\n");
        EXPECT_EQ(count_red(empty.at(0)), 0);
        EXPECT_FALSE(has_blue_hue(empty.at(0)));
    }
}

TEST(TwinviewFlat, EachAxisAndLabelHasOneColourAndHeadOnFacesKeepTheirs) {
    Fixture f;
    VoxelModel m(6, 8, 4);
    m.fill(0, 0, 0, 3, 4, 4, 1);
    m.fill(3, 4, 0, 6, 8, 2, 2);
    m.fill(1, 5, 0, 2, 7, 3, 1);
    const auto a = f.stack("a", m);
    const std::string colours = f.colours("c.txt", "1 250 120 10\n2 30 60 240\n");
    // Oblique: every axis shows faces of each label, each in one colour per frame.
    const std::vector<Frame> oblique =
        render("twinview-flat", arguments(a, colours, a, colours, tail()), "4 30 20\n4 200 -35\n");
    ASSERT_EQ(oblique.size(), 2u);
    for (const Frame& fr : oblique) {
        const std::set<std::array<int, 3>> seen = colours_in(fr);
        EXPECT_LE(seen.size(), 7u);  // background and three axes of two labels
        EXPECT_GE(seen.size(), 5u);
        for (const auto& c : seen) {
            if (c == std::array<int, 3>{0, 0, 0}) continue;
            // A scaled label colour: red is the largest channel of label 1, blue of label 2.
            EXPECT_TRUE((c[0] > c[1] && c[1] > c[2]) || (c[2] > c[1] && c[1] > c[0])) << c[0] << " " << c[1] << " " << c[2];
        }
    }
    // One label at t = 30, p = 20: three colours, the label's scaled by (bias + |c| (255 -
    // bias)) / 255 with c = cos t cos p, sin t cos p and sin p (gamma 1, bias 40).
    const std::string one_label = f.colours("one.txt", "1 250 120 10\n2 250 120 10\n");
    const std::vector<Frame> single = render("twinview-flat", arguments(a, one_label, a, one_label, tail()), "4 30 20\n");
    const double t = 30 * std::numbers::pi / 180, p = 20 * std::numbers::pi / 180;
    std::set<std::array<int, 3>> expected = {{0, 0, 0}};
    for (double c : {std::cos(t) * std::cos(p), std::sin(t) * std::cos(p), std::sin(p)}) {
        const double factor = (40 + std::abs(c) * 215) / 255;
        auto scale = [&](int v) { return static_cast<int>(factor * v + 0.5); };
        expected.insert({scale(250), scale(120), scale(10)});
    }
    EXPECT_EQ(colours_in(single.at(0)), expected);
    // Head-on along each axis: the label colours themselves.
    const std::set<std::array<int, 3>> exact = {{0, 0, 0}, {250, 120, 10}, {30, 60, 240}};
    const std::vector<Frame> head_on =
        render("twinview-flat", arguments(a, colours, a, colours, tail()), "4 0 0\n4 180 0\n4 0 90\n4 0 -90\n4 90 0\n");
    ASSERT_EQ(head_on.size(), 5u);
    for (std::size_t k = 0; k < head_on.size(); ++k) {
        SCOPED_TRACE(k);
        const std::set<std::array<int, 3>> seen = colours_in(head_on[k]);
        for (const auto& c : seen) EXPECT_TRUE(exact.count(c)) << c[0] << " " << c[1] << " " << c[2];
    }
}

TEST(Twinview, GreyAndColourModeGiveTheSameColoursForAGreyScene) {
    Fixture f;
    VoxelModel m(6, 8, 4);
    m.fill(1, 1, 0, 5, 7, 4, 1);
    m.fill(2, 2, 1, 4, 6, 3, 2);
    m.at(2, 3, 2) = 3;  // inside: no face of it can be seen
    const auto a = f.stack("a", m);
    const std::string grey = f.colours("grey.txt", "1 200 200 200\n2 90 90 90\n3 120 120 120\n");
    const std::string hidden_red = f.colours("red.txt", "1 200 200 200\n2 90 90 90\n3 255 0 0\n");
    const std::string script = "4 30 20\n2 120 -40\n6 250 60\n";
    for (const char* build : kBuilds) {
        SCOPED_TRACE(build);
        DecodedGif grey_gif, colour_gif;
        const std::vector<Frame> grey_frames =
            render(build, arguments(a, grey, a, grey, tail({128, 128, 128}, {10, 10, 10})), script, &grey_gif);
        const std::vector<Frame> colour_frames =
            render(build, arguments(a, grey, a, hidden_red, tail({128, 128, 128}, {10, 10, 10})), script, &colour_gif);
        ASSERT_TRUE(grey_gif.global_table.has_value());
        EXPECT_FALSE(colour_gif.global_table.has_value());
        ASSERT_EQ(grey_frames.size(), 3u);
        for (const test::DecodedImage& image : grey_gif.images) EXPECT_FALSE(image.local_table.has_value());
        for (const test::DecodedImage& image : colour_gif.images) EXPECT_TRUE(image.local_table.has_value());
        EXPECT_EQ(grey_frames, colour_frames);
    }
}

TEST(Twinview, BothColourTablesAndTheScriptShareStandardInput) {
    Fixture f;
    const auto a = f.stack("a", block_model());
    for (const char* build : kBuilds) {
        SCOPED_TRACE(build);
        const std::vector<Frame> frames =
            render(build, arguments(a, "-", a, "-", tail()), "1 255 0 0\n\n1 0 0 255\n\n0 30 20\n8 30 20\n");
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_TRUE(has_blue_hue(frames[0]));  // split 0: stack 2, table 2
        EXPECT_FALSE(has_red_hue(frames[0]));
        EXPECT_TRUE(has_red_hue(frames[1]));  // split h: stack 1, table 1
        EXPECT_FALSE(has_blue_hue(frames[1]));
    }
}

TEST(Twinview, ScriptLinesGiveFramesByTheirNumberOfFields) {
    Fixture f;
    const auto a = f.stack("a", block_model());
    const std::string colours = f.colours("c.txt", "1 255 0 0\n");
    const std::string long_line = std::string(300, ' ') + "4 30 20\n";  // the 255-character piece is blank
    struct Case {
        const char* desc;
        std::string script;
        std::size_t frames;
    };
    const Case cases[] = {
        {"empty script", "", 0},
        {"3 numbers", "4 30 20\n", 1},
        {"1, 2, 4, 5 and 6 numbers", "4\n4 30\n4 30 20 1\n4 30 20 1 5\n4 30 20 1 5 5\n", 0},
        {"7 numbers with counts 3, 0 and -2", "4 30 20 1 5 5 3\n4 30 20 1 5 5 0\n4 30 20 1 5 5 -2\n", 3},
        {"a line beyond one piece", long_line, 1},
        {"non-finite angles skip their frames", "4 nan 20\n4 30 inf\n4 0 0 0 1.7e308 0 3\n4 30 20\n", 2},
        {"no last line feed", "4 30 20", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        if (c.frames == 0) {
            // No image: the screen descriptor (colour mode, no global table), then the trailer.
            const ProgramResult r = run_program("twinview", arguments(a, colours, a, colours, tail()), c.script);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, std::string("GIF87a\x40\0\x40\0\x77\0\0;", 14));
            continue;
        }
        DecodedGif d;
        const std::vector<Frame> frames = render("twinview", arguments(a, colours, a, colours, tail()), c.script, &d);
        EXPECT_EQ(frames.size(), c.frames);
        EXPECT_EQ(d.width, 64);
        EXPECT_EQ(d.height, 64);
    }
}

TEST(Twinview, TheFrameGrowsWithTheUnitsAndGoesToANamedFile) {
    Fixture f;
    const auto a = f.stack("a", block_model());
    const std::string colours = f.colours("c.txt", "1 255 0 0\n");
    const std::string gif = f.file("out.gif");
    const ProgramResult r = run_program(
        "twinview", arguments(a, colours, a, colours, {"3", "2", "5", "1", "40", "0", "0", "0", "255", "255", "255", gif}),
        "4 30 20\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const DecodedGif d = decode_gif(test::read_file(gif));
    ASSERT_TRUE(d.ok) << d.error;
    // ceil(sqrt(18^2 + 16^2 + 20^2)) = ceil(31.38...)
    EXPECT_EQ(d.width, 32);
    EXPECT_EQ(d.images.size(), 1u);
}

TEST(Twinview, ALongThinStackNeedsNoSquareGrid) {
    Fixture f;
    // 32767 x 1 x 1: a square work grid of its longest side would take gigabytes.
    VoxelModel m(32767, 1, 1);
    for (int x = 0; x < 32767; x += 3) m.at(x, 0, 0) = 1;
    const auto a = f.stack("a", m);
    const std::string colours = f.colours("c.txt", "1 255 0 0\n");
    DecodedGif d;
    const std::vector<Frame> frames = render("twinview-flat", arguments(a, colours, {"-", "-"}, colours, tail()), "1 30 20\n", &d);
    EXPECT_EQ(frames.size(), 1u);
    VoxelModel wide(32768, 1, 1);
    wide.at(0, 0, 0) = 1;
    const auto w = f.stack("w", wide);
    const ProgramResult r = run_program("twinview", arguments(w, colours, a, colours, tail()), "");
    EXPECT_EQ(r.err, "too large stack.\n");
}

}  // namespace
}  // namespace slicemesh
