/*
 * Checks the plain surface writer by capturing the ASCII STL it emits into a string and comparing
 * that string with known answers. surface_document loads a Volume into a BitPlaneStack in which
 * every nonzero label is solid, then runs write_plain_surface between the writer's begin and end.
 * One voxel must give an exact document. Random volumes must cover each exposed face once, which
 * the brute-force check verifies. sweep_pieces must split each direction into 64-aligned runs, and
 * sweeping those pieces on workers must reproduce the one-sweep document byte for byte.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "stl/ascii_stl.h"
#include "tests/surface/stl_facets.h"
#include "tests/surface/surface_check.h"
#include "tests/surface/sweep_volume.h"
#include "surface/plain_surface.h"

namespace slicemesh {
namespace {

using test::Volume;

// The whole document that write(stl) makes between "solid" and "endsolid".
template <typename Write>
std::string document(Write write) {
    // tmpfile gives an anonymous file that is removed at fclose; the writer lives in an inner
    // block, so its destructor has run before the file is rewound and read.
    std::FILE* file = std::tmpfile();
    {
        AsciiStlWriter stl(file);
        stl.begin();
        write(stl);
        stl.end();
    }
    std::string text;
    std::rewind(file);
    char buffer[65536];
    // Reads 64 KiB at a time until fread returns 0, appending only the n bytes actually read each
    // round.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);
    return text;
}

std::string surface_document(const Volume& v) {
    // load_stack adds each z slice in turn and returns the box grown over the solid voxels, which
    // both the stack and the writer then use.
    BitPlaneStack stack(v.extent, test::nonzero_labels());
    SolidBox box = test::load_stack(stack, v);
    return document([&](AsciiStlWriter& stl) { write_plain_surface(stack, v.extent, box, stl); });
}

TEST(PlainSurface, SingleVoxelGivesOneSquarePerFace) {
    // 4 × 3 × 5 = 60 labels stored [z][y][x]; voxel (2, 1, 3) is entry (3·3 + 1)·4 + 2 = 42.
    Volume v{{4, 3, 5}, std::vector<std::uint16_t>(60, 0)};
    v.at(2, 1, 3) = 1;
    std::string want = "solid\n";
    // Planes x 2, 3 (grid: columns y, rows z), y 1, 2 (columns z, rows x), z 3, 4 (columns x, rows y).
    want += test::rectangle_facets(Direction::mx, 2, 1, 3, 1, 3) + test::rectangle_facets(Direction::px, 3, 1, 3, 1, 3);
    want += test::rectangle_facets(Direction::my, 1, 3, 2, 3, 2) + test::rectangle_facets(Direction::py, 2, 3, 2, 3, 2);
    want += test::rectangle_facets(Direction::mz, 3, 2, 1, 2, 1) + test::rectangle_facets(Direction::pz, 4, 2, 1, 2, 1);
    EXPECT_EQ(surface_document(v), want + "endsolid\n");
}

TEST(PlainSurface, RandomStacksCoverEveryExposedFaceOnce) {
    // The fixed seed makes every run check the same 30 volumes.
    std::mt19937 rng(3);
    for (int round = 0; round < 30; ++round) {
        // Now and then a stack wide enough for the eight-cell paths of the sweep and scan.
        std::uniform_int_distribution<int> size(1, round % 5 == 4 ? 40 : 12);
        // Density climbs from 0.15 to 0.15 + 0.025·29 = 0.875, and labels 1 and 2 are drawn
        // (labels − 1 is the top).
        Volume v = test::random_volume(rng, {size(rng), size(rng), size(rng)}, 0.15 + 0.025 * round, 3);
        // A volume with no solid voxel has an empty box and is skipped rather than written.
        if (v.box().empty()) continue;
        SCOPED_TRACE(::testing::Message() << "round " << round);
        test::expect_covers_faces(v, surface_document(v));
    }
}

// The pieces of every direction cover its planes once, in sweep order, and never cross a
// multiple of 64.
TEST(SweepPieces, CoverEachDirectionInOrderAlignedTo64) {
    // Widened at (5, 63, 64) and (257, 64, 129), the box spans x 5..257, y 63..64 and z 64..129,
    // so it crosses 64-boundaries on every axis.
    StackExtent e{300, 200, 130};
    SolidBox box(e);
    box.widen(5, 63, 64);
    box.widen(257, 64, 129);
    const std::vector<SweepPiece> pieces = sweep_pieces(box);
    // k runs through all pieces once, so pieces must come grouped by direction in all_directions
    // order with none left over.
    std::size_t k = 0;
    for (Direction d : all_directions) {
        const std::size_t a = static_cast<std::size_t>(axis_of(d));
        // Number of planes on the sweep axis; for x that is 257 − 5 + 1 = 253.
        const int n = box.max[a] - box.min[a] + 1;
        int next = 0;
        for (; k < pieces.size() && pieces[k].d == d; ++k) {
            EXPECT_EQ(pieces[k].first, next);
            EXPECT_LE(pieces[k].first, pieces[k].last);
            // Piece offsets count from where the sweep starts: plus directions start at box.max
            // and go down, minus directions start at box.min and go up. For example, offset 0 of
            // px is plane 257.
            const int p_first = is_plus(d) ? box.max[a] - pieces[k].first : box.min[a] + pieces[k].first;
            const int p_last = is_plus(d) ? box.max[a] - pieces[k].last : box.min[a] + pieces[k].last;
            // Both ends of a piece must fall in the same block of 64 planes; a first mx piece of
            // offsets 0..58 maps to planes 5..63.
            EXPECT_EQ(p_first / 64, p_last / 64) << suffix(d) << " " << k;
            next = pieces[k].last + 1;
        }
        EXPECT_EQ(next, n) << suffix(d);
    }
    EXPECT_EQ(k, pieces.size());
    // A box that was never widened yields no pieces at all.
    EXPECT_TRUE(sweep_pieces(SolidBox(e)).empty());
}

// Swept piece by piece on any number of workers, the document is the one-sweep document.
TEST(PlainSurface, PiecesOnWorkersGiveTheSameDocument) {
    std::mt19937 rng(3);
    for (StackExtent e : {StackExtent{150, 70, 140}, StackExtent{9, 200, 66}}) {
        // Sparse volumes (5 percent, labels 1..3) over extents that cross several 64-blocks.
        const Volume v = test::random_volume(rng, e, 0.05, 4);
        const std::string whole = surface_document(v);
        BitPlaneStack stack(v.extent, test::nonzero_labels());
        const SolidBox box = test::load_stack(stack, v);
        // More than six pieces, so at least one direction is split and workers really share the
        // work.
        ASSERT_GT(sweep_pieces(box).size(), 6u);
        for (int threads : {1, 2, 3}) {
            // Each worker gets its own PlainSurfaceWorker over the same stack and box.
            Workers<PlainSurfaceWorker> workers = make_workers<PlainSurfaceWorker>(
                threads, [&] { return std::make_unique<PlainSurfaceWorker>(stack, box); });
            const std::string text = document([&](AsciiStlWriter& stl) { write_plain_surface(workers, box, stl); });
            // The worker document must equal the single-sweep document exactly, for 1, 2 and 3
            // threads.
            EXPECT_TRUE(text == whole) << threads << " threads, " << e.width << " wide";
        }
    }
}

}  // namespace
}  // namespace slicemesh
