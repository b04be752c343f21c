/*
 * Tests the ASCII STL writer by running it over a temporary file and comparing the exact text it
 * leaves there. A facet is given as a direction, a plane and three (u, v) corners, and comes out
 * as a normal line and three vertex lines. A reference built with std::to_string and corner_xyz
 * checks number formatting over many values in every direction. Writing to /dev/full checks the
 * FatalError text a refused write produces.
 */
#include "stl/ascii_stl.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <string>

#include "tests/support/fatal_text.h"

namespace slicemesh {
namespace {

// The writer lives in an inner scope so its destructor has run before the file is rewound and read
// back byte by byte to EOF.
template <typename F>
std::string document(F&& body) {
    std::FILE* f = std::tmpfile();
    {
        AsciiStlWriter stl(f);
        body(stl);
    }
    std::rewind(f);
    std::string s;
    for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
    std::fclose(f);
    return s;
}

TEST(AsciiStl, EmptyDocument) {
    EXPECT_EQ(document([](AsciiStlWriter& stl) {
                  // With no facets, begin and end give only the bare solid and endsolid lines,
                  // with no name.
                  stl.begin();
                  stl.end();
              }),
              "solid\nendsolid\n");
}

TEST(AsciiStl, UnitTriangleInPlaneZero) {
    EXPECT_EQ(document([](AsciiStlWriter& stl) {
                  stl.begin();
                  // For a z face, corner (u, v) of plane p becomes vertex (u, v, p): (1, 1) in
                  // plane 0 gives "1 1 0".
                  stl.facet(Direction::mz, 0, 0, 0, 1, 0, 1, 1);
                  stl.end();
              }),
              "solid\nfacet normal 0 0 -1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\n"
              "endloop\nendfacet\nendsolid\n");
}

TEST(AsciiStl, SignsOfOneAxisDifferOnlyInTheNormal) {
    // No begin or end here, so the document is the facet alone. For an x face, corner (u, v)
    // becomes (p, u, v): plane 65535 with (12, 3) gives "65535 12 3".
    auto one = [](Direction d) {
        return document([d](AsciiStlWriter& stl) { stl.facet(d, 65535, 0, 65535, 12, 3, 65535, 1); });
    };
    std::string mx = one(Direction::mx), px = one(Direction::px);
    EXPECT_EQ(mx.substr(0, 20), "facet normal -1 0 0\n");
    EXPECT_EQ(px.substr(0, 19), "facet normal 1 0 0\n");
    // "facet normal -1 0 0\n" is 20 characters and the positive form 19, so the texts after those
    // offsets must be equal.
    EXPECT_EQ(mx.substr(20), px.substr(19));
    EXPECT_NE(mx.find("vertex 65535 0 65535\nvertex 65535 12 3\nvertex 65535 65535 1\n"),
              std::string::npos);
}

// Short numbers are copied from a table and others divided out; either way each must
// read as its plain decimal text, also when both kinds meet in one facet.
TEST(AsciiStl, EveryNumberReadsAsItsDecimalText) {
    // The list straddles every change in digit count up to five digits, 65535 and 65536, and
    // includes negatives and both int extremes.
    const int values[] = {0, 1, 9, 10, 99, 100, 999, 1000, 9998, 9999, 10000, 10001, 65535, 65536, -1, -10000,
                          2147483647, -2147483647 - 1};
    auto reference = [](Direction d, int p, const int (&uv)[6]) {
        // Indexed by index_of(d), so this order has to match the directions' indices.
        const char* normals[6] = {"-1 0 0", "1 0 0", "0 -1 0", "0 1 0", "0 0 -1", "0 0 1"};
        std::string text = std::string("facet normal ") + normals[index_of(d)] + "\nouter loop\n";
        for (int k = 0; k < 3; ++k) {
            const std::array<int, 3> xyz = corner_xyz(d, p, uv[2 * k], uv[2 * k + 1]);
            text += "vertex " + std::to_string(xyz[0]) + " " + std::to_string(xyz[1]) + " " + std::to_string(xyz[2]) +
                    "\n";
        }
        return text + "endloop\nendfacet\n";
    };
    const int count = static_cast<int>(std::size(values));
    for (Direction d : all_directions) {
        for (int i = 0; i < count; ++i) {
            // Each value as the plane and in every corner position, beside its neighbours in the list.
            const int p = values[i];
            // Corners take the six values after i, wrapping: i = 17, the last of 18, gives 0, 1,
            // 9, 10, 99, 100.
            const int uv[6] = {values[(i + 1) % count], values[(i + 2) % count], values[(i + 3) % count],
                               values[(i + 4) % count], values[(i + 5) % count], values[(i + 6) % count]};
            // Mostly short numbers, so a long plane value and short corners meet in one facet.
            const int small_uv[6] = {3, 40, 500, 6000, 9999, 0};
            for (const auto* corners : {&uv, &small_uv}) {
                SCOPED_TRACE(testing::Message() << "direction " << index_of(d) << " plane " << p);
                EXPECT_EQ(document([&](AsciiStlWriter& stl) {
                              stl.facet(d, p, (*corners)[0], (*corners)[1], (*corners)[2], (*corners)[3],
                                        (*corners)[4], (*corners)[5]);
                          }),
                          reference(d, p, *corners));
            }
        }
    }
}

TEST(AsciiStl, RefusedWritesAreReportedAtTheEnd) {
    // /dev/full opens for writing but fails every write for lack of space; the test is skipped
    // where it does not exist.
    std::FILE* full = std::fopen("/dev/full", "w");
    if (full == nullptr) GTEST_SKIP() << "no /dev/full";
    std::string text = test::fatal_text([full] {
        AsciiStlWriter stl(full);
        stl.begin();
        stl.facet(Direction::mz, 0, 0, 0, 1, 0, 1, 1);
        stl.end();
    });
    // The lambda captured the pointer by value, so the stream is closed here, after fatal_text has
    // returned.
    std::fclose(full);
    EXPECT_EQ(text, "STL data write error.\n");
}

}  // namespace
}  // namespace slicemesh
