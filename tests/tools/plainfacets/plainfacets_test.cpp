// plainfacets end to end, on stacks written with libtiff.

#include <gtest/gtest.h>

#include <random>

#include "tests/surface/stl_facets.h"
#include "tests/surface/surface_check.h"
#include "tests/surface/sweep_volume.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tiff_writer.h"

namespace slicemesh {
namespace {

using test::rectangle_facets;
using test::run_program;
using test::TempDir;
using test::Volume;

// Writes the volume as a 16-bit stack and runs plainfacets on it.
test::ProgramResult plainfacets(const TempDir& dir, const Volume& v, const std::string& ranges) {
    // Slices are taken in z order, so the name file lists slice 0 first; each one holds width ×
    // height samples.
    std::vector<std::vector<std::uint16_t>> slices;
    for (int z = 0; z < v.extent.count; ++z) slices.push_back(test::slice_of(v, z).samples);
    test::TiffOptions options;
    // 16 bits per sample lets labels up to 65535 reach the program, which RangeListSyntax needs.
    options.bits_per_sample = 16;
    std::string names = test::write_stack(dir.path().string(), v.extent.width, v.extent.height, slices, options);
    // The arguments are the stack directory, the name file returned by write_stack and the range
    // list; three is the only count the program accepts.
    return run_program("plainfacets", {dir.path().string(), names, ranges});
}

// The cast on the first factor makes the whole product size_t, so the element count is not
// computed in int. Every voxel starts as label 0.
Volume empty_volume(StackExtent e) {
    return {e, std::vector<std::uint16_t>(static_cast<std::size_t>(e.width) * e.height * e.count, 0)};
}

// The six rectangles of a box of voxels x0..x1, y0..y1, z0..z1.
std::string box_document(int x0, int y0, int z0, int x1, int y1, int z1) {
    // Each rectangle_facets call takes the direction, its plane, then the low and high voxel in
    // that plane's (u, v) axes: (y, z) for x faces, (z, x) for y faces and (x, y) for z faces.
    // Plus faces sit on x1 + 1, y1 + 1 and z1 + 1 because they bound the far side of the last
    // voxel. The six are joined in mx, px, my, py, mz, pz order between "solid" and "endsolid".
    return "solid\n" + rectangle_facets(Direction::mx, x0, y0, z0, y1, z1) +
           rectangle_facets(Direction::px, x1 + 1, y0, z0, y1, z1) + rectangle_facets(Direction::my, y0, z0, x0, z1, x1) +
           rectangle_facets(Direction::py, y1 + 1, z0, x0, z1, x1) + rectangle_facets(Direction::mz, z0, x0, y0, x1, y1) +
           rectangle_facets(Direction::pz, z1 + 1, x0, y0, x1, y1) + "endsolid\n";
}

TEST(Plainfacets, UsageOnAnyOtherArgumentCount) {
    // None, two and four arguments must all print the usage line to standard error, exit 1 and
    // leave standard output empty.
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{{}, {"a", "b"}, {"a", "b", "c", "d"}}) {
        SCOPED_TRACE(args.size());
        auto r = run_program("plainfacets", args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "usage : plainfacets directory nameFile rangeList\n");
    }
}

// Stacks whose surface is the six rectangles of one box of voxels.
TEST(Plainfacets, BoxSurfaces) {
    struct Fill {
        std::array<int, 6> box;  // x0 y0 z0 x1 y1 z1
        std::uint16_t label;
    };
    struct Case {
        const char* desc;
        StackExtent extent;
        std::vector<Fill> fills;
        const char* list;
        std::array<int, 6> surface;  // the box whose rectangles are printed
    };
    // Labels joined by the range list make one solid, so voxels of labels 1 and 2 under "1-2" give
    // a single 2 × 1 × 1 box. Under "-" every voxel is solid, so the surface is the whole 3 × 2 ×
    // 4 extent, box 0..2, 0..1, 0..3.
    const Case cases[] = {
        {"single voxel", {4, 3, 5}, {{{2, 1, 3, 2, 1, 3}, 9}}, "9", {2, 1, 3, 2, 1, 3}},
        {"two voxels touching along x", {4, 4, 4}, {{{1, 1, 1, 1, 1, 1}, 1}, {{2, 1, 1, 2, 1, 1}, 2}}, "1-2", {1, 1, 1, 2, 1, 1}},
        {"two voxels touching along y", {4, 4, 4}, {{{1, 1, 1, 1, 1, 1}, 1}, {{1, 2, 1, 1, 2, 1}, 2}}, "1-2", {1, 1, 1, 1, 2, 1}},
        {"two voxels touching along z", {4, 4, 4}, {{{1, 1, 1, 1, 1, 1}, 1}, {{1, 1, 2, 1, 1, 2}, 2}}, "1-2", {1, 1, 1, 1, 1, 2}},
        {"dash selects every voxel, label 0 too", {3, 2, 4}, {{{1, 1, 1, 1, 1, 1}, 700}}, "-", {0, 0, 0, 2, 1, 3}},
        // The first plane of every minus sweep still finds the low side of the box.
        {"solid box away from the origin", {6, 5, 7}, {{{3, 1, 2, 4, 3, 5}, 4}}, "4", {3, 1, 2, 4, 3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        TempDir dir;
        Volume v = empty_volume(c.extent);
        // Box bounds are inclusive at both ends, so {2, 1, 3, 2, 1, 3} fills exactly one voxel.
        for (const Fill& f : c.fills)
            for (int z = f.box[2]; z <= f.box[5]; ++z)
                for (int y = f.box[1]; y <= f.box[4]; ++y)
                    for (int x = f.box[0]; x <= f.box[3]; ++x) v.at(x, y, z) = f.label;
        auto r = plainfacets(dir, v, c.list);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        const auto& b = c.surface;
        // Comparing the whole output also checks that each rectangle appears once and in direction
        // order.
        EXPECT_EQ(r.out, box_document(b[0], b[1], b[2], b[3], b[4], b[5]));
    }
}

TEST(Plainfacets, RangeListSyntax) {
    // Labels 3, 5 and 65535 in a row of single voxels; the list decides which are solid.
    struct Case {
        const char* desc;
        const char* list;
        const char* err;  // empty when the list is accepted
    };
    // "3-" reaches up to 65535 and "-3" down to 0. Descending bounds, doubled dashes, spaces and
    // values above 65535 are refused.
    const Case cases[] = {
        {"open ends", "3-,-3", ""},
        {"commas anywhere", ",,3,,", ""},
        {"largest value", "65535", ""},
        {"upper bound below lower", "5-3", "bad range list.\n"},
        {"two dashes", "3--5", "bad range list.\n"},
        {"space after comma", "3, 5", "bad range list.\n"},
        {"above the largest value", "65536", "bad range list.\n"},
        {"letter", "x", "bad range list.\n"},
    };
    // One directory serves every case; each run writes the same stack again.
    TempDir dir;
    Volume v = empty_volume({5, 1, 1});
    v.at(0, 0, 0) = 3;
    v.at(2, 0, 0) = 5;
    v.at(4, 0, 0) = 65535;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        auto r = plainfacets(dir, v, c.list);
        EXPECT_EQ(r.err, c.err);
        // A non-empty message means exit 1 with nothing on standard output. Each accepted list
        // selects a present label, so its output must at least begin with "solid".
        EXPECT_EQ(r.status, *c.err ? 1 : 0);
        if (*c.err) EXPECT_EQ(r.out, "");
        else EXPECT_EQ(r.out.substr(0, 6), "solid\n");
    }
}

TEST(Plainfacets, NoSolidObjectWritesNothing) {
    // The empty list, a lone comma and ranges that miss label 5 all select no voxel, so each run
    // reports no solid object and prints nothing.
    const char* lists[] = {"", ",", "7", "10-20"};
    TempDir dir;
    Volume v = empty_volume({3, 3, 2});
    v.at(1, 1, 1) = 5;
    for (const char* list : lists) {
        SCOPED_TRACE(list);
        auto r = plainfacets(dir, v, list);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "no solid object.\n");
    }
}

TEST(Plainfacets, SmallSliceStaysEmptyOutsideItself) {
    // Slice 1 is 1 x 1 in a 3 x 2 stack; "-" selects label 0 too, but only where pixels exist.
    TempDir dir;
    // The first slice fixes the stack at 3 × 2; the second is only 1 × 1.
    test::write_tiff(dir.file("a.tif"), 3, 2, {0, 0, 0, 0, 0, 0});
    test::write_tiff(dir.file("b.tif"), 1, 1, {0});
    dir.write("names.txt", "a.tif\nb.tif\n");
    auto r = run_program("plainfacets", {dir.path().string(), dir.file("names.txt"), "-"});
    EXPECT_EQ(r.status, 0);
    // The expected volume is solid in all six pixels of slice 0 but only at (0, 0) of slice 1,
    // since pixels slice 1 lacks stay empty even under "-".
    Volume v = empty_volume({3, 2, 2});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) v.at(x, y, 0) = 1;
    v.at(0, 0, 1) = 1;
    test::expect_covers_faces(v, r.out);
}

TEST(Plainfacets, TooLargeStackBeforeAnyOutput) {
    // Corners of a 65536-wide stack do not fit the 16-bit outline nodes.
    struct Case {
        const char* desc;
        int width, height;
    };
    // One past the 16-bit range in either width or height must be refused; the 65536 samples fill
    // each 65536 × 1 or 1 × 65536 slice.
    const Case cases[] = {{"too wide", 65536, 1}, {"too high", 1, 65536}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        TempDir dir;
        test::write_tiff(dir.file("a.tif"), c.width, c.height, std::vector<std::uint16_t>(65536, 1));
        dir.write("names.txt", "a.tif\n");
        auto r = run_program("plainfacets", {dir.path().string(), dir.file("names.txt"), "1"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "too large stack.\n");
    }
}

TEST(Plainfacets, WidestStackPrintsItsLargestCorner) {
    TempDir dir;
    std::vector<std::uint16_t> row(65535, 0);
    // Only the last voxel of the row is solid, so its px face lies on plane 65535, the largest
    // 16-bit value.
    row[65534] = 1;
    test::write_tiff(dir.file("a.tif"), 65535, 1, row);
    dir.write("names.txt", "a.tif\n");
    auto r = run_program("plainfacets", {dir.path().string(), dir.file("names.txt"), "1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, box_document(65534, 0, 0, 65534, 0, 0));
}

TEST(Plainfacets, RandomStacksCoverEveryExposedFace) {
    // The fixed seed makes every round reproducible.
    std::mt19937 rng(5);
    for (int round = 0; round < 12; ++round) {
        // Rounds 3, 7 and 11 draw sides up to 30 instead of 10. The fill fraction grows by 0.05
        // per round, from 0.2 to 0.75.
        std::uniform_int_distribution<int> size(1, round % 4 == 3 ? 30 : 10);
        Volume v = test::random_volume(rng, {size(rng), size(rng), size(rng)}, 0.2 + 0.05 * round, 4);
        // A volume with an empty box is skipped, since the expected exit status 0 is checked only
        // on volumes with a non-empty box.
        if (v.box().empty()) continue;
        SCOPED_TRACE(::testing::Message() << "round " << round);
        TempDir dir;
        auto r = plainfacets(dir, v, "1-3");
        ASSERT_EQ(r.status, 0) << r.err;
        test::expect_covers_faces(v, r.out);
    }
}

}  // namespace
}  // namespace slicemesh
