/*
 * Runs the meshview program as a child process on small labelled voxel stacks and checks its exit
 * status, its error text and the GIF it writes, which is decoded by the test GIF reader. Stack
 * writes a two-label model and a colour file into a temp directory, and args and tail build the
 * command line: the three file arguments, an optional VM base name, a size or three units, then
 * gamma, bias, background, foreground and the GIF path. frames_of maps each decoded image through
 * its colour table so that colours_in and shaded can compare the shades a frame holds. The tests
 * cover the order of the argument checks, grey and colour streams, face shading, the VM face
 * files, standard input and output, frame sizing, and failures that leave no output file behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "slicein/colour_table.h"
#include "slicein/slice_list.h"
#include "stl/face_direction.h"
#include "surface/extract_trigons.h"
#include "tests/render/gif_decode.h"
#include "tests/support/binary_stl_reader.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/voxel_model.h"

namespace slicemesh {
namespace {

namespace fs = std::filesystem;
using test::decode_gif;
using test::DecodedGif;
using test::ProgramResult;
using test::read_file;
using test::run_program;
using test::TempDir;
using test::VoxelModel;

// The expected text for a wrong argument count; in these tests 12 and 17 arguments get it, while
// 13 to 16 are accepted.
const std::string kUsage =
    "usage : meshview directory nameFile colorFile {VM}\n"
    "                 size|(unitX unitY unitZ) gamma bias bgR bgG bgB fgR fgG fgB GIF\n";

// A small stack in two labels: a block of label 1 on a layer of label 2.
struct Stack {
    // The temp directory that holds the slices, the name file and the colour file.
    TempDir dir;
    std::string names, colours;

    // Tests pass their own colour text to choose a grey or a coloured stream; the default shows
    // label 1 red and label 2 blue.
    explicit Stack(const std::string& colour_text = "0 255\n1 255 0 0\n2 0 0 255\n") {
        VoxelModel m(6, 5, 4);
        // Label 1 starts at z 1 and label 2 fills the slice at z 0, so the red block rests on the
        // blue layer.
        m.fill(1, 1, 1, 5, 4, 4, 1);
        m.fill(1, 1, 0, 5, 4, 1, 2);
        // write returns the name file that the stack's first two arguments refer to.
        names = m.write(dir.path().string());
        colours = dir.write("colours.txt", colour_text);
    }
    std::string path() const { return dir.path().string(); }
    // directory, nameFile, colorFile, then the rest.
    std::vector<std::string> args(std::vector<std::string> rest) const {
        // The same leading order that meshview's usage line gives.
        std::vector<std::string> a = {path(), names, colours};
        a.insert(a.end(), rest.begin(), rest.end());
        return a;
    }
};

// The numeric tail: size 64, gamma 1, bias 0, background, foreground, GIF.
std::vector<std::string> tail(const std::string& gif, std::array<int, 3> bg = {0, 0, 0},
                              std::array<int, 3> fg = {255, 255, 255}, std::string size = "64") {
    // size is passed as a string so that tests can give "0", "-5", "big" or out-of-range values to
    // reach the size checks.
    return {size, "1", "0", std::to_string(bg[0]), std::to_string(bg[1]), std::to_string(bg[2]),
            std::to_string(fg[0]), std::to_string(fg[1]), std::to_string(fg[2]), gif};
}

// Every pixel of every image, as colours.
std::vector<std::vector<Rgb>> frames_of(const DecodedGif& d) {
    std::vector<std::vector<Rgb>> frames;
    for (const test::DecodedImage& image : d.images) {
        // Grey streams carry only a global table and colour streams only local tables (see
        // GreyAndColourStreams), so each image uses the table it has.
        const std::vector<Rgb>& table = image.local_table ? *image.local_table : *d.global_table;
        std::vector<Rgb> pixels;
        // Each pixel is an index into that table, so the frame keeps the image's pixel order.
        for (std::uint8_t index : image.pixels) pixels.push_back(table[index]);
        frames.push_back(pixels);
    }
    return frames;
}

// A set, so tests compare which colours occur and not how many pixels have each one.
std::set<std::array<int, 3>> colours_in(const std::vector<Rgb>& pixels) {
    std::set<std::array<int, 3>> s;
    for (const Rgb& c : pixels) s.insert({c.red, c.green, c.blue});
    return s;
}

// trunc(f v + 0.5) with f for shade s, gamma 1 and bias 0.
int shaded(double s, int v) { return static_cast<int>((s * 255 / 255) * v + 0.5); }

// The cases fix the order of the checks: first the count, then the name file, then the colour
// file, then size or units, gamma, bias, background and foreground. Each case breaks one rule
// while passing every check before it.
TEST(Meshview, ArgumentChecksInTheirOrder) {
    Stack stack;
    TempDir out;
    const std::string gif = out.file("out.gif");
    const std::string missing = stack.path() + "/none";
    struct Case {
        const char* desc;
        std::vector<std::string> args;
        std::string err;
    };
    auto with = [&](std::vector<std::string> rest) { return stack.args(rest); };
    // The case with a missing stack and gamma 0 shows that the name file is checked before gamma,
    // and the case with a missing colour file shows that the colour file is checked before the
    // size.
    std::vector<Case> cases = {
        {"12 arguments", with({"64", "1", "0", "0", "0", "0", "0", "0", gif}), kUsage},
        {"17 arguments", with({"vm", "1", "1", "1", "1", "0", "0", "0", "0", "0", "0", "0", "0", gif}), kUsage},
        {"a wrong count even with a missing stack",
         {missing, "names.txt", stack.colours, "64", "1", "0", "0", "0", "0", "0", "0", gif}, kUsage},
        {"a missing stack even with gamma 0",
         {missing, "names.txt", stack.colours, "64", "0", "0", "0", "0", "0", "0", "0", "0", gif},
         "names.txt : name file not open.\n"},
        {"a missing colour file before a bad size",
         {stack.path(), stack.names, missing, "0", "1", "0", "0", "0", "0", "0", "0", "0", gif},
         missing + " : file not found.\n"},
        {"size 0", with(tail(gif, {0, 0, 0}, {0, 0, 0}, "0")), "bad size.\n"},
        {"negative size", with(tail(gif, {0, 0, 0}, {0, 0, 0}, "-5")), "bad size.\n"},
        {"size not a number", with(tail(gif, {0, 0, 0}, {0, 0, 0}, "big")), "bad size.\n"},
        {"size with VM", with({out.file("vm"), "0", "1", "0", "0", "0", "0", "0", "0", "0", gif}), "bad size.\n"},
        {"unit x 0", with({"0", "1", "1", "0", "0", "0", "0", "0", "0", "0", "0", gif}), "bad unit.\n"},
        {"unit z negative with VM",
         with({out.file("vm"), "1", "1", "-1", "1", "0", "0", "0", "0", "0", "0", "0", gif}), "bad unit.\n"},
        {"gamma 0", with({"64", "0", "0", "0", "0", "0", "0", "0", "0", gif}), "bad gamma.\n"},
        {"gamma negative with units", with({"1", "1", "1", "-2", "0", "0", "0", "0", "0", "0", "0", gif}), "bad gamma.\n"},
        {"bias below 0", with({"64", "1", "-0.5", "0", "0", "0", "0", "0", "0", gif}), "bad bias.\n"},
        {"bias above 255", with({"64", "1", "256", "0", "0", "0", "0", "0", "0", gif}), "bad bias.\n"},
        {"background red 256", with({"64", "1", "0", "256", "0", "0", "0", "0", "0", gif}), "bad background.\n"},
        {"background blue -1", with({"64", "1", "0", "0", "0", "-1", "0", "0", "0", gif}), "bad background.\n"},
        {"foreground green 256", with({"64", "1", "0", "0", "0", "0", "0", "256", "0", gif}), "bad foreground.\n"},
        {"foreground 256 after an off component", with({"64", "1", "0", "0", "0", "0", "-1", "0", "256", gif}),
         "bad foreground.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        // Standard input holds one valid frame line, so any output file could only come from a run
        // that got past the checks.
        ProgramResult r = run_program("meshview", c.args, "0 0\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(gif));
        // In two cases out.file("vm") is the VM base name, and ".mx_m" is one of its face files,
        // so this checks that no VM set was started.
        EXPECT_FALSE(fs::exists(out.file("vm.mx_m")));
    }
}

// A stream is grey, with a single global grey table, only when the background, the outline and
// every shown label colour are grey; otherwise every image carries its own local table.
TEST(Meshview, GreyAndColourStreams) {
    struct Case {
        const char* desc;
        std::string colours;
        std::array<int, 3> bg, fg;
        bool grey;
    };
    const Case cases[] = {
        {"all grey", "0 255\n1 200 200 200\n2 90 90 90\n", {10, 10, 10}, {250, 250, 250}, true},
        {"foreground off counts as grey", "0 255\n1 200 200 200\n2 90 90 90\n", {10, 10, 10}, {-1, 0, 0}, true},
        {"a shown colour that does not occur", "0 255\n1 200 200 200\n2 90 90 90\n9 1 2 3\n", {0, 0, 0}, {1, 1, 1}, true},
        {"a coloured label", "0 255\n1 255 0 0\n2 90 90 90\n", {10, 10, 10}, {250, 250, 250}, false},
        {"a coloured background", "0 255\n1 200 200 200\n2 90 90 90\n", {10, 10, 11}, {250, 250, 250}, false},
        {"a coloured foreground", "0 255\n1 200 200 200\n2 90 90 90\n", {10, 10, 10}, {250, 0, 250}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        Stack stack(c.colours);
        std::string gif = stack.dir.file("out.gif");
        // "30 20" gives one frame and the five-number line gives three, which is why four images
        // are expected.
        ProgramResult r = run_program("meshview", stack.args(tail(gif, c.bg, c.fg)), "30 20\n0 30 45 -20 3\n");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        DecodedGif d = decode_gif(read_file(gif));
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.width, 64);
        EXPECT_EQ(d.height, 64);
        EXPECT_EQ(d.extension_blocks, 0);
        ASSERT_EQ(d.images.size(), 4u);
        EXPECT_EQ(d.global_table.has_value(), c.grey);
        if (c.grey) {
            // The grey table is the full ramp: entry i is (i, i, i) for each i from 0 to 255.
            for (int i = 0; i < 256; ++i) {
                const auto v = static_cast<std::uint8_t>(i);
                EXPECT_EQ((*d.global_table)[static_cast<std::size_t>(i)], (Rgb{v, v, v}));
            }
        }
        auto rgb = [](std::array<int, 3> v) {
            return Rgb{std::uint8_t(v[0]), std::uint8_t(v[1]), std::uint8_t(v[2])};
        };
        const Rgb bg = rgb(c.bg);
        // A negative red component turns the outline off, which the "foreground off counts as
        // grey" case relies on.
        const bool outline_on = c.fg[0] >= 0;
        // With the outline off, the colour it would have is nowhere (no face reaches it).
        const Rgb fg = outline_on ? rgb(c.fg) : Rgb{250, 250, 250};
        for (const auto& frame : frames_of(d)) {
            EXPECT_EQ(frame.size(), 64u * 64u);
            EXPECT_EQ(frame[0], bg);  // corners are background: the box diagonal is the side
            EXPECT_EQ(frame.back(), bg);
            std::size_t outline = std::count(frame.begin(), frame.end(), fg);
            if (outline_on) {
                // With the outline on, its colour has to cover more than 60 of the 4096 pixels.
                EXPECT_GT(outline, 60u);
            } else {
                EXPECT_EQ(outline, 0u);
            }
            if (c.grey) {
                // A grey stream may hold only grey pixels, including the shaded faces.
                for (const Rgb& p : frame) EXPECT_TRUE(p.red == p.green && p.green == p.blue);
            }
        }
        for (const test::DecodedImage& image : d.images) {
            EXPECT_EQ(image.local_table.has_value(), !c.grey);
            EXPECT_EQ(image.width, 64);
            // Every image spans the full 64-pixel width starting at left 0.
            EXPECT_EQ(image.left, 0);
        }
    }
}

// The outline is off (foreground -1), so frames hold only background and face shades. Three
// frames: elevation 0, then 60 and -60.
TEST(Meshview, FacesTowardsTheViewerInTheirShades) {
    Stack stack;  // label 1 red above, label 2 blue at the bottom
    std::string gif = stack.dir.file("out.gif");
    // Side on; from above; from below.
    ProgramResult r = run_program("meshview", stack.args(tail(gif, {0, 0, 0}, {-1, -1, -1})), "0 0\n0 60\n0 -60\n");
    ASSERT_EQ(r.status, 0) << r.err;
    DecodedGif d = decode_gif(read_file(gif));
    ASSERT_TRUE(d.ok) << d.error;
    std::vector<std::vector<Rgb>> frames = frames_of(d);
    ASSERT_EQ(frames.size(), 3u);
    // At 0, 0 only px is drawn, at full brightness.
    EXPECT_EQ(colours_in(frames[0]), (std::set<std::array<int, 3>>{{0, 0, 0}, {255, 0, 0}, {0, 0, 255}}));
    // sin 60° ≈ 0.866, and 0.866 × 255 + 0.5 ≈ 221.3, which truncates to 221 for the faces that
    // face up or down.
    const int top = shaded(std::sin(60 * std::numbers::pi / 180), 255);
    const int side = shaded(std::cos(60 * std::numbers::pi / 180), 255);
    EXPECT_EQ(side, 128);
    // From above the red top (pz) shows, and the blue layer only at the side.
    EXPECT_EQ(colours_in(frames[1]), (std::set<std::array<int, 3>>{{0, 0, 0}, {top, 0, 0}, {side, 0, 0}, {0, 0, side}}));
    // From below the blue bottom (mz) shows instead.
    EXPECT_EQ(colours_in(frames[2]), (std::set<std::array<int, 3>>{{0, 0, 0}, {0, 0, top}, {side, 0, 0}, {0, 0, side}}));
}

TEST(Meshview, BiasAndGammaShadeTheFaces) {
    Stack stack("0 255\n1 200 100 50\n2 200 100 50\n");
    std::string gif = stack.dir.file("out.gif");
    // Size 64, gamma 2, bias 255, black background, outline off. Both labels share one colour, so
    // any shading would show as extra colours.
    std::vector<std::string> args = stack.args({"64", "2", "255", "0", "0", "0", "-1", "0", "0", gif});
    ProgramResult r = run_program("meshview", args, "20 30\n");
    ASSERT_EQ(r.status, 0) << r.err;
    DecodedGif d = decode_gif(read_file(gif));
    ASSERT_TRUE(d.ok);
    // bias 255 leaves every colour unshaded.
    EXPECT_EQ(colours_in(frames_of(d)[0]), (std::set<std::array<int, 3>>{{0, 0, 0}, {200, 100, 50}}));
}

// A script that yields no frame still produces a complete GIF, with a header, the grey table when
// the stream is grey, and the trailer.
TEST(Meshview, EmptyScriptGivesOnlyTheStreamFrame) {
    for (bool grey : {true, false}) {
        SCOPED_TRACE(grey ? "grey" : "colour");
        Stack stack(grey ? "0 255\n1 9 9 9\n2 50 50 50\n" : "0 255\n1 9 9 9\n2 50 50 51\n");
        std::string gif = stack.dir.file("out.gif");
        // Nothing here is a frame: blank lines, 1, 3 or 4 numbers, a count below 1.
        ProgramResult r = run_program("meshview", stack.args(tail(gif, {5, 5, 5}, {7, 7, 7})),
                                      "\n   \n7\n1 2 3\n1 2 3 4\n1 2 3 4 0\n1 2 3 4 -2\nhello 1\n");
        ASSERT_EQ(r.status, 0) << r.err;
        // The GIF signature, then a logical width and height of 64, each as a little-endian 16-bit
        // value.
        std::string expected = std::string("GIF87a") + '\x40' + '\0' + '\x40' + '\0';
        if (grey) {
            // The packed byte 0xF7 sets the global-table flag, colour resolution 7 and table size
            // 7 (2^8 = 256 entries), followed by background index 0 and aspect 0.
            expected += std::string("\xF7\0\0", 3);
            for (int i = 0; i < 256; ++i) expected += std::string(3, static_cast<char>(i));
        } else {
            // 0x77 is the same packed byte without the global-table flag, so a colour stream has
            // no table here.
            expected += std::string("\x77\0\0", 3);
        }
        // The GIF trailer comes right after the header, because no script line made an image.
        expected += ';';
        EXPECT_EQ(read_file(gif), expected);
    }
}

// Adding a VM base name leaves the GIF byte-for-byte identical. The six "_m" face files hold the
// extraction's records, and tintconvert on that set gives the same STL as tintfacets run on the
// stack.
TEST(Meshview, VmSetChangesNothingInTheGifAndHoldsTheExtractedTrigons) {
    Stack stack("0 255\n1 200 30 30\n2 30 30 200\n");
    const std::string script = "10 25 40 -10 4\n";
    std::string plain = stack.dir.file("plain.gif"), with_vm = stack.dir.file("vm.gif");
    std::string base = stack.dir.file("set");
    ProgramResult a = run_program("meshview", stack.args(tail(plain)), script);
    std::vector<std::string> vm_tail = tail(with_vm);
    // Putting the base name at the front of the tail places it right after the colour file, which
    // gives 14 arguments.
    vm_tail.insert(vm_tail.begin(), base);
    ProgramResult b = run_program("meshview", stack.args(vm_tail), script);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(read_file(plain), read_file(with_vm));
    EXPECT_EQ(decode_gif(read_file(plain)).images.size(), 4u);

    // The face files hold exactly the trigons the extraction gives in memory.
    SliceList list = read_slice_list(stack.path(), stack.names, SampleForm::bits8);
    ColourTable colours = read_colour_table(stack.colours);
    TrigonLists lists;
    bool grey = true;
    // grey starts true, and the check below shows that extraction clears it for these red and blue
    // labels.
    extract_trigons(list, colours, std::nullopt, lists, grey);
    EXPECT_FALSE(grey);
    for (Direction d : all_directions) {
        SCOPED_TRACE(suffix(d));
        // Lists are indexed by index_of(direction), the same order as all_directions.
        const TrigonList& l = lists[static_cast<std::size_t>(index_of(d))];
        EXPECT_GT(l.records.size(), 0u);
        std::string records;
        // The raw bytes of each record, concatenated in list order, must equal the face file
        // exactly.
        for (const TrigonRecord& r : l.records) records.append(reinterpret_cast<const char*>(r.data()), r.size());
        EXPECT_EQ(read_file(base + "." + std::string(suffix(d)) + "_m"), records);
    }

    // Colours whose STL colour words differ: the converted set is tintfacets' STL.
    std::string converted = stack.dir.file("converted.stl"), direct = stack.dir.file("direct.stl");
    // tintconvert reads the set from its base name and writes STL to the second path.
    ProgramResult c = run_program("tintconvert", {base, converted});
    ProgramResult t = run_program("tintfacets", {stack.path(), stack.names, stack.colours, direct});
    ASSERT_EQ(c.status, 0) << c.err;
    ASSERT_EQ(t.status, 0) << t.err;
    EXPECT_EQ(read_file(converted), read_file(direct));
}

TEST(Meshview, UnitsWithAndWithoutAVmSetGiveTheSameStream) {
    Stack stack;
    std::string plain = stack.dir.file("plain.gif"), with_vm = stack.dir.file("vm.gif");
    // Units 2.5 3 1.5, gamma 2, bias 20, background 0 0 40, foreground 255 255 0; the GIF path is
    // appended afterwards.
    const std::vector<std::string> numbers = {"2.5", "3", "1.5", "2", "20", "0", "0", "40", "255", "255", "0"};
    std::vector<std::string> a = stack.args(numbers), b = stack.args(numbers);
    a.push_back(plain);
    // Index 3 is the slot right after the colour file, where the VM base name goes, which makes 16
    // arguments.
    b.insert(b.begin() + 3, stack.dir.file("set"));
    b.push_back(with_vm);
    ASSERT_EQ(b.size(), 16u);
    ProgramResult ra = run_program("meshview", a, "15 25 20 5 3\n");
    ProgramResult rb = run_program("meshview", b, "15 25 20 5 3\n");
    ASSERT_EQ(ra.status, 0) << ra.err;
    ASSERT_EQ(rb.status, 0) << rb.err;
    EXPECT_EQ(read_file(plain), read_file(with_vm));
    // The line "15 25 20 5 3" asks for three frames.
    EXPECT_EQ(decode_gif(read_file(plain)).images.size(), 3u);
    EXPECT_TRUE(fs::exists(stack.dir.file("set.pz_m")));
}

// Using a directory as the GIF path makes the GIF fail to open, yet all six face files already
// exist, so the VM set is written before the GIF is opened.
TEST(Meshview, TheVmSetIsCompleteBeforeTheGifIsOpened) {
    Stack stack;
    std::vector<std::string> rest = tail(stack.dir.path().string());  // a folder: not a file
    rest.insert(rest.begin(), stack.dir.file("set"));
    ProgramResult r = run_program("meshview", stack.args(rest), "0 0\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "GIF file not open.\n");
    for (Direction d : all_directions) EXPECT_TRUE(fs::exists(stack.dir.file("set." + std::string(suffix(d)) + "_m")));
}

TEST(Meshview, ColoursFromStandardInputThenTheScript) {
    Stack stack("0 255\n1 200 30 30\n2 30 30 200\n");
    std::string from_file = stack.dir.file("file.gif"), from_input = stack.dir.file("input.gif");
    ProgramResult a = run_program("meshview", stack.args(tail(from_file)), "0 20\n30 20\n");
    std::vector<std::string> args = stack.args(tail(from_input));
    // "-" reads the colour table from standard input. The input gives the colour lines, a blank
    // line, then the same script as the file run, and both GIFs must match byte for byte.
    args[2] = "-";
    ProgramResult b = run_program("meshview", args, "0 255\n1 200 30 30\n2 30 30 200\n\n0 20\n30 20\n");
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(decode_gif(read_file(from_input)).images.size(), 2u);
    EXPECT_EQ(read_file(from_file), read_file(from_input));
}

TEST(Meshview, GifToStandardOutput) {
    Stack stack;
    std::string gif = stack.dir.file("out.gif");
    ProgramResult file = run_program("meshview", stack.args(tail(gif)), "0 20 90 0 4\n");
    // "-" as the GIF path writes the stream to standard output, which must equal the file written
    // by the first run.
    ProgramResult out = run_program("meshview", stack.args(tail("-")), "0 20 90 0 4\n");
    ASSERT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, read_file(gif));
    EXPECT_EQ(decode_gif(out.out).images.size(), 4u);
}

TEST(Meshview, UnitsGrowTheFrameWithTheVolume) {
    Stack stack;  // 6 x 5 x 4 voxels
    std::string gif = stack.dir.file("out.gif");
    // Units 3 2 5 over the 6 × 5 × 4 voxels give an 18 × 10 × 20 pixel box; gamma 1, bias 0, black
    // background, foreground 9 9 9.
    ProgramResult r = run_program("meshview", stack.args({"3", "2", "5", "1", "0", "0", "0", "0", "9", "9", "9", gif}),
                                  "0 0\n45 45\n");
    ASSERT_EQ(r.status, 0) << r.err;
    DecodedGif d = decode_gif(read_file(gif));
    ASSERT_TRUE(d.ok);
    // ceil(sqrt(18^2 + 10^2 + 20^2)) = ceil(28.7...) = 29
    EXPECT_EQ(d.width, 29);
    EXPECT_EQ(d.images.size(), 2u);
}

// Frames whose angles are not finite are skipped like malformed lines.
TEST(Meshview, NonFiniteAnglesSkipTheirFrames) {
    Stack stack;
    std::string skipped = stack.dir.file("skipped.gif"), plain = stack.dir.file("plain.gif");
    // Lines with nan or ±inf angles give nothing, and "30 nan 0 0 2" gives nothing. Of "0 0 1e308
    // 0 3", only its first frame at 0 0 stays.
    ProgramResult a = run_program("meshview", stack.args(tail(skipped)),
                                  "nan 0\n0 inf\n-inf 0\n0 0 1e308 0 3\n30 nan 0 0 2\n0 0\n");
    ProgramResult b = run_program("meshview", stack.args(tail(plain)), "0 0\n0 0\n");
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    // Left: frame 0 of the overflowing step, and the last line.
    EXPECT_EQ(read_file(skipped), read_file(plain));
}

TEST(Meshview, FramesAtManyAnglesStayInsideTheFrame) {
    // Sides that rounding can exceed by a pixel, under every azimuth and some elevations;
    // the sanitized build sees any write outside the frame.
    Stack stack;
    for (std::string size : {"7", "31"}) {
        std::string gif = stack.dir.file("out" + size + ".gif");
        // 360 azimuth steps of 1 degree plus 121 steps from elevation -90, so 481 frames for each
        // of sides 7 and 31.
        ProgramResult r = run_program("meshview", stack.args(tail(gif, {0, 0, 0}, {255, 255, 255}, size)),
                                      "0 0 1 0 360\n0 -90 7 1.5 121\n");
        ASSERT_EQ(r.status, 0) << r.err;
        DecodedGif d = decode_gif(read_file(gif));
        ASSERT_TRUE(d.ok) << d.error;
        EXPECT_EQ(d.images.size(), 481u);
    }
}

TEST(Meshview, TooLargeStackCreatesNoFile) {
    TempDir dir;
    // One slice, 32768 samples wide and 1 high, all of label 1, with a VM base name in the
    // arguments.
    std::vector<std::vector<std::uint16_t>> slices = {std::vector<std::uint16_t>(32768, 1)};
    std::string names = test::write_stack(dir.path().string(), 32768, 1, slices);
    std::string colours = dir.write("colours.txt", "0 0\n");
    std::vector<std::string> args = {dir.path().string(), names, colours, dir.file("set")};
    std::vector<std::string> rest = tail(dir.file("out.gif"));
    args.insert(args.end(), rest.begin(), rest.end());
    ProgramResult r = run_program("meshview", args, "0 0\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "too large stack.\n");
    // The refusal happens before the GIF or any VM face file is created.
    EXPECT_FALSE(fs::exists(dir.file("out.gif")));
    EXPECT_FALSE(fs::exists(dir.file("set.mx_m")));
}

// A GIF stores its width and height in 16 bits, so a frame side above 65535 must fail with status
// 1 before the GIF file exists.
TEST(Meshview, FrameSideAGifCannotHoldFailsBeforeTheOutput) {
    Stack stack;
    struct Case {
        const char* desc;
        std::vector<std::string> sizes;
    };
    const Case cases[] = {
        {"size 65536", {"65536"}},
        {"size beyond an int", {"99999999999"}},
        {"infinite unit", {"inf", "1", "1"}},
        {"huge units", {"1e300", "1e300", "1"}},
        {"units just over", {"10923", "1", "1"}},  // 6 voxels of 10923 pixels: 65538
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        std::string gif = stack.dir.file("out.gif");
        std::vector<std::string> args = stack.args(c.sizes);
        // Gamma 1, bias 0, black background, foreground 9 9 9.
        for (const char* a : {"1", "0", "0", "0", "0", "9", "9", "9"}) args.push_back(a);
        args.push_back(gif);
        ProgramResult r = run_program("meshview", args, "0 0\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "byte write error.\n");
        EXPECT_FALSE(fs::exists(gif));
    }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Defined under GCC's address or thread sanitizer macros, so that the memory-limit test can skip
// itself.
#define SLICEMESH_TEST_SANITIZED 1
#endif

TEST(Meshview, AFrameThatCannotBeHadFailsBeforeTheOutput) {
#ifdef SLICEMESH_TEST_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#else
    Stack stack;
    std::string gif = stack.dir.file("out.gif");
    // A colour frame of 60000 x 60000 needs 10.8 GB; the address space allows 2 GB.
    std::vector<std::string> args = {"-c", "ulimit -v 2000000 && exec \"$@\"", "sh", test::program_path("meshview")};
    // 60000 × 60000 pixels × 3 bytes is 10.8 × 10^9 bytes, far above the limit.
    for (const std::string& a : stack.args(tail(gif, {0, 0, 0}, {255, 0, 0}, "60000"))) args.push_back(a);
    ProgramResult r = run_program("/bin/sh", args, "0 0\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "frame memory allocation error.\n");
    EXPECT_FALSE(fs::exists(gif));
#endif
}

}  // namespace
}  // namespace slicemesh
