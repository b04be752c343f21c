/*
 * Tests the binary STL writer through the exact bytes it leaves in a temporary file or a
 * LimitedStream, decoded with parse_binary_stl where field checks suffice. The layout checked is
 * an 80-byte zero header, a little-endian 32-bit facet count at offset 80, then 50-byte records of
 * a normal, three vertices as floats and a 16-bit attribute word. The count is either given first
 * with begin_leading_count or patched in by finish_patched_count after the facets. Other tests
 * cover unit scaling, colour words, the facet limit and which write error each failing region
 * gives.
 */
#include "stl/binary_stl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "tests/support/binary_stl_reader.h"
#include "tests/support/fatal_text.h"
#include "tests/support/limited_stream.h"
#include "tests/support/temp_dir.h"

namespace slicemesh {
namespace {

using test::fatal_text;
using test::LimitedStream;
using test::parse_binary_stl;

// Flushes so buffered writes reach the file, reads everything from the start, then seeks back to
// the end so later writes through the same stream append instead of overwriting.
std::string contents(std::FILE* f) {
    std::fflush(f);
    std::fseek(f, 0, SEEK_END);
    long end = std::ftell(f);
    std::rewind(f);
    std::string s(static_cast<std::size_t>(end), '\0');
    EXPECT_EQ(std::fread(s.data(), 1, s.size(), f), s.size());
    std::fseek(f, 0, SEEK_END);
    return s;
}

// The writer is destroyed at the end of its scope before the bytes are read, so nothing it still
// holds is missed.
template <typename F>
std::string stl_bytes(UnitFactors units, F&& body) {
    std::FILE* f = std::tmpfile();
    {
        BinaryStlWriter stl(f, units);
        body(stl);
    }
    std::string s = contents(f);
    std::fclose(f);
    return s;
}

TEST(ColourWord, TopFiveBitsOfEachComponent) {
    // Bit 15 is set in every case; red, green and blue take the top five bits each in bits 10 to
    // 14, 5 to 9 and 0 to 4. For mixed, 0x88 >> 3 is 0x11, 0x44 >> 3 is 0x08 and 0x22 >> 3 is
    // 0x04; 7 >> 3 is 0, hence black.
    struct Case {
        const char* desc;
        std::uint8_t r, g, b;
        std::uint16_t word;
    };
    const Case cases[] = {
        {"white", 255, 255, 255, 0xFFFF}, {"black", 0, 0, 0, 0x8000},   {"low bits dropped", 7, 7, 7, 0x8000},
        {"red", 255, 0, 0, 0xFC00},       {"green", 0, 255, 0, 0x83E0}, {"blue", 0, 0, 255, 0x801F},
        {"mixed", 0x88, 0x44, 0x22, 0x8000 | 0x11 << 10 | 0x08 << 5 | 0x04},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        EXPECT_EQ(colour_word(c.r, c.g, c.b), c.word);
    }
}

TEST(BinaryStl, EmptyFileIs84ZeroBytesInBothCountModes) {
    // Header plus a zero count and no records, whichever count mode is used.
    std::string zeros(84, '\0');
    EXPECT_EQ(stl_bytes({}, [](BinaryStlWriter& stl) {
                  stl.begin_patched_count();
                  stl.finish_patched_count();
              }),
              zeros);
    EXPECT_EQ(stl_bytes({}, [](BinaryStlWriter& stl) {
                  stl.begin_leading_count(0);
                  stl.flush_facets();
              }),
              zeros);
}

// Known-answer bytes, spelled out: a mz facet in plane 3 with corners (1, 2) (0, 0) (65535, 1).
TEST(BinaryStl, FacetRecordIsLittleEndianFloatsAndWord) {
    std::string bytes = stl_bytes({}, [](BinaryStlWriter& stl) {
        stl.begin_leading_count(1);
        stl.facet(Direction::mz, 3, 1, 2, 0, 0, 65535, 1, 0x83E0);
        stl.flush_facets();
    });
    // Little-endian floats: -1 is 0xBF800000, 1 is 0x3F800000, 2 is 0x40000000, 3 is 0x40400000
    // and 65535 is 0x477FFF00; the word 0x83E0 is stored low byte first.
    const unsigned char expected[50] = {
        0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0x80, 0xBF,            // normal 0 0 -1 (positive zeros)
        0, 0, 0x80, 0x3F,  0, 0, 0, 0x40,  0, 0, 0x40, 0x40,    // vertex 1 2 3
        0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0x40, 0x40,            // vertex 0 0 3
        0, 0xFF, 0x7F, 0x47,  0, 0, 0x80, 0x3F,  0, 0, 0x40, 0x40,  // vertex 65535 1 3
        0xE0, 0x83};
    // 80 header bytes, 4 count bytes and one 50-byte record.
    ASSERT_EQ(bytes.size(), 134u);
    EXPECT_EQ(bytes.substr(0, 80), std::string(80, '\0'));
    EXPECT_EQ(bytes.substr(80, 4), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(bytes.substr(84), std::string(reinterpret_cast<const char*>(expected), 50));
}

TEST(BinaryStl, EachDirectionMapsAndScalesCorners) {
    struct Case {
        const char* desc;
        Direction d;
        std::array<float, 3> normal;
        std::array<float, 9> vertices;  // corners (1, 2) (3, 4) (5, 6) in plane 7, units 2, -1, 0.5
    };
    // Units (2, -1, 0.5): an x face maps corner (u, v) to (p, u, v), a y face to (v, p, u), a z
    // face to (u, v, p). For mx, corner (1, 2) in plane 7 is (7 * 2, 1 * -1, 2 * 0.5) = (14, -1,
    // 1).
    const Case cases[] = {
        {"mx", Direction::mx, {-1, 0, 0}, {14, -1, 1, 14, -3, 2, 14, -5, 3}},
        {"px", Direction::px, {1, 0, 0}, {14, -1, 1, 14, -3, 2, 14, -5, 3}},
        {"my", Direction::my, {0, -1, 0}, {4, -7, 0.5, 8, -7, 1.5, 12, -7, 2.5}},
        {"py", Direction::py, {0, 1, 0}, {4, -7, 0.5, 8, -7, 1.5, 12, -7, 2.5}},
        {"mz", Direction::mz, {0, 0, -1}, {2, -2, 3.5, 6, -4, 3.5, 10, -6, 3.5}},
        {"pz", Direction::pz, {0, 0, 1}, {2, -2, 3.5, 6, -4, 3.5, 10, -6, 3.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        test::StlFile stl = parse_binary_stl(stl_bytes({2.0, -1.0, 0.5}, [&](BinaryStlWriter& w) {
            w.begin_leading_count(1);
            w.facet(c.d, 7, 1, 2, 3, 4, 5, 6, 0xABCD);
            w.flush_facets();
        }));
        ASSERT_EQ(stl.facets.size(), 1u);
        const test::StlFacet& f = stl.facets[0];
        EXPECT_EQ(f.normal, c.normal);
        // Negative zero compares equal to zero, so the sign bit of each zero component is checked
        // on its own.
        for (std::size_t k = 0; k < 3; ++k) EXPECT_FALSE(std::signbit(f.normal[k]) && f.normal[k] == 0);
        for (std::size_t v = 0; v < 3; ++v)
            for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(f.vertex[v][k], c.vertices[3 * v + k]) << v << " " << k;
        EXPECT_EQ(f.attribute, 0xABCD);
    }
}

TEST(BinaryStl, ProductIsRoundedOnceFromDouble) {
    // 3 * 0.1 in double rounds to a different float than 3 * (float)0.1.
    test::StlFile stl = parse_binary_stl(stl_bytes({0.1, 1, 1}, [](BinaryStlWriter& w) {
        w.begin_leading_count(1);
        w.facet(Direction::mz, 0, 3, 0, 0, 0, 0, 0, 0x8000);
        w.flush_facets();
    }));
    // The int corner is multiplied by the double factor and only that product is cast to float.
    EXPECT_EQ(stl.facets[0].vertex[0][0], static_cast<float>(3 * 0.1));
}

// Small coordinates are scaled from a table made once, others when they come; both must
// round the double product once, also when both kinds meet in one facet.
TEST(BinaryStl, EveryCoordinateIsItsRoundedProduct) {
    const UnitFactors units{0.1, -0.3, 1e-3};
    // Every combination of the six values as plane and as corner coordinates: 216 facets.
    const int values[] = {0, 1, 4095, 4096, 65535, -1};
    for (int p : values)
        for (int u : values)
            for (int v : values) {
                SCOPED_TRACE(testing::Message() << "plane " << p << " corner " << u << " " << v);
                test::StlFile stl = parse_binary_stl(stl_bytes(units, [&](BinaryStlWriter& w) {
                    w.begin_leading_count(1);
                    w.facet(Direction::py, p, u, v, v, u, 0, 1, 0x8000);
                    w.flush_facets();
                }));
                ASSERT_EQ(stl.facets.size(), 1u);
                // A y face: corner (u, v) of plane p is (v, p, u).
                const int corners[3][2] = {{u, v}, {v, u}, {0, 1}};
                for (std::size_t k = 0; k < 3; ++k) {
                    // Each expected coordinate is the int times the double factor, cast to float
                    // once, just as the writer is required to round.
                    EXPECT_EQ(stl.facets[0].vertex[k][0], static_cast<float>(corners[k][1] * units.x));
                    EXPECT_EQ(stl.facets[0].vertex[k][1], static_cast<float>(p * units.y));
                    EXPECT_EQ(stl.facets[0].vertex[k][2], static_cast<float>(corners[k][0] * units.z));
                }
            }
}

TEST(BinaryStl, PatchedCountStaysZeroUntilTheEnd) {
    std::FILE* f = std::tmpfile();
    {
        BinaryStlWriter stl(f, {});
        stl.begin_patched_count();
        for (int i = 0; i < 3; ++i) stl.facet(Direction::px, i, 0, 0, 1, 0, 0, 1, 0x8001);
        // After flush_facets the file holds the header, a still-zero count and three 50-byte
        // records.
        stl.flush_facets();
        std::string early = contents(f);
        ASSERT_EQ(early.size(), 84u + 150u);
        EXPECT_EQ(test::stl_u32(early, 80), 0u);
        stl.finish_patched_count();
        EXPECT_EQ(stl.facet_count(), 3u);
    }
    test::StlFile stl = parse_binary_stl(contents(f));
    std::fclose(f);
    EXPECT_EQ(stl.count, 3u);
    // Facet 2 lies in plane 2 of an x face, so its x is 2 with the default unit factors.
    EXPECT_EQ(stl.facets[2].vertex[0][0], 2.0f);
}

TEST(BinaryStl, LeadingCountIsWrittenBeforeTheFacets) {
    std::string bytes = stl_bytes({}, [](BinaryStlWriter& stl) {
        stl.begin_leading_count(0x01020304);
        stl.flush_facets();
    });
    // 0x01020304 appears as 04 03 02 01 at offset 80, and with no facets the file ends right after
    // it.
    EXPECT_EQ(bytes.substr(80), std::string("\x04\x03\x02\x01", 4));
}

// The 32-bit count cannot tell more facets: the writer stops before it would wrap.
// A small limit stands for 2^32 - 1, which the program uses.
TEST(BinaryStl, FacetBeyondTheCountFieldEndsTheRun) {
    std::FILE* f = std::tmpfile();
    {
        // The third argument caps the facet count, here at 3.
        BinaryStlWriter stl(f, UnitFactors{}, 3);
        stl.begin_patched_count();
        for (int i = 0; i < 3; ++i) stl.facet(Direction::mz, 0, 0, 0, 1, 0, 0, 1, 0x8000);
        EXPECT_EQ(stl.facet_count(), 3u);
        EXPECT_EQ(fatal_text([&] { stl.facet(Direction::mz, 0, 0, 0, 1, 0, 0, 1, 0x8000); }),
                  "too many facets.\n");
        // The refused facet is not counted.
        EXPECT_EQ(stl.facet_count(), 3u);
    }
    std::fclose(f);
}

TEST(BinaryStl, ManyFacetsPassTheBufferInOrder) {
    const int n = 50000;  // more than one buffer's worth
    // Each facet i lies in plane i of a y face, so its first vertex has y equal to i; 997 strides
    // spot-check the order.
    test::StlFile stl = parse_binary_stl(stl_bytes({}, [&](BinaryStlWriter& w) {
        w.begin_patched_count();
        for (int i = 0; i < n; ++i) w.facet(Direction::my, i, 0, 0, 1, 0, 0, 1, static_cast<std::uint16_t>(0x8000 | i));
        w.finish_patched_count();
    }));
    ASSERT_EQ(stl.count, static_cast<std::uint32_t>(n));
    for (int i = 0; i < n; i += 997) {
        EXPECT_EQ(stl.facets[static_cast<std::size_t>(i)].vertex[0][1], static_cast<float>(i));
        EXPECT_EQ(stl.facets[static_cast<std::size_t>(i)].attribute, (0x8000 | i) & 0xFFFF);
    }
}

TEST(BinaryStl, EachFailedRegionHasItsOwnMessage) {
    struct Case {
        const char* desc;
        std::size_t limit;
        bool seekable;
        std::function<void(BinaryStlWriter&)> body;
        const char* message;
    };
    auto facets = [](BinaryStlWriter& w) {
        for (int i = 0; i < 4; ++i) w.facet(Direction::pz, i, 0, 0, 1, 0, 0, 1, 0x8000);
    };
    // Limits in bytes: 83 and 79 fail inside the header of each mode, 82 inside the leading count
    // field, which counts as the facets region. The four facets need 200 bytes, so 84 + 120 and 84
    // + 199 fail among them. In the last case 1000 bytes hold the whole file, but the stream
    // cannot seek back to offset 80 to patch the count.
    const Case cases[] = {
        {"patched header", 83, true, [](BinaryStlWriter& w) { w.begin_patched_count(); }, "STL header write error.\n"},
        {"leading header", 79, true, [](BinaryStlWriter& w) { w.begin_leading_count(4); },
         "STL header write error.\n"},
        {"leading count", 82, true, [](BinaryStlWriter& w) { w.begin_leading_count(4); },
         "STL facets write error.\n"},
        {"facets, leading", 84 + 120, true,
         [&](BinaryStlWriter& w) {
             w.begin_leading_count(4);
             facets(w);
             w.flush_facets();
         },
         "STL data write error.\n"},
        {"facets, patched", 84 + 199, true,
         [&](BinaryStlWriter& w) {
             w.begin_patched_count();
             facets(w);
             w.finish_patched_count();
         },
         "STL data write error.\n"},
        {"seek to the count", 1000, false,
         [&](BinaryStlWriter& w) {
             w.begin_patched_count();
             facets(w);
             w.finish_patched_count();
         },
         "STL trailer write error.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        // The stream keeps at most limit bytes; the seekable flag decides whether seeking back is
        // possible.
        LimitedStream disk(c.limit, c.seekable);
        std::string text = fatal_text([&] {
            BinaryStlWriter w(disk.stream(), {});
            c.body(w);
        });
        EXPECT_EQ(text, c.message);
    }
}

TEST(BinaryStl, FailedPatchedRunLeavesCountZero) {
    LimitedStream disk(84 + 120);
    EXPECT_EQ(fatal_text([&] {
                  BinaryStlWriter w(disk.stream(), {});
                  w.begin_patched_count();
                  for (int i = 0; i < 4; ++i) w.facet(Direction::pz, i, 0, 0, 1, 0, 0, 1, 0x8000);
                  w.finish_patched_count();
              }),
              "STL data write error.\n");
    // Exactly the accepted 204 bytes remain, and the count field at offset 80 was never patched.
    EXPECT_EQ(disk.bytes().size(), 84u + 120u);
    EXPECT_EQ(test::stl_u32(disk.bytes(), 80), 0u);
}

}  // namespace
}  // namespace slicemesh
