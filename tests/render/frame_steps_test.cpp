/*
 * Checks the steps that turn a view into a GIF frame: where the raster sits in the frame, how
 * raster and frame sides are rounded and bounded, how view arguments are read and in what order
 * their errors are reported, and how FrameSteps draws one frame between the background fill and
 * the GIF image. Fatal errors are caught by fatal_text as their message text, or "<no error>" when
 * none happens, so each failing input is checked by the exact message it produces.
 */
#include "render/frame_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "render/frame_geometry.h"
#include "render/frame_gif.h"
#include "render/view_arguments.h"
#include "tests/render/gif_decode.h"
#include "tests/support/fatal_text.h"

namespace slicemesh {
namespace {

using test::decode_gif;
using test::fatal_text;

// The expected values fit ox = (40 - 20) / 2 = 10 and oy = 40 - 1 - (40 - 30) / 2 = 34 here, and 0
// and 20 - 1 - 0 = 19 in the second case below.
TEST(PlaceView, CentresTheRasterWithTruncatingDivision) {
    // At t = 0, p = 0 the columns run along y and the rows along z.
    FramePlacement f = place_view(0, 0, {10, 20, 30}, 40);
    EXPECT_EQ(f.width, 20);
    EXPECT_EQ(f.height, 30);
    EXPECT_EQ(f.ox, 10);
    EXPECT_EQ(f.oy, 34);
    // A raster one pixel wider than the frame: (20 - 21) / 2 is 0, not -1.
    f = place_view(0, 0, {1, 20.5, 20.5}, 20);
    EXPECT_EQ(f.width, 21);
    EXPECT_EQ(f.ox, 0);
    EXPECT_EQ(f.oy, 19);
}

// raster_side rounds up, so a side even slightly above 20 needs a 21st pixel, and a side of 0
// stays 0.
TEST(PlaceView, RasterSidesAreTheSmallestIntegerNotBelow) {
    EXPECT_EQ(raster_side(20.0), 20);
    EXPECT_EQ(raster_side(20.000001), 21);
    EXPECT_EQ(raster_side(0.0), 0);
    // Nothing the renderer could hold: render_setup refuses the side.
    EXPECT_GT(raster_side(INFINITY), RenderView::kMaxSide);
    EXPECT_GT(raster_side(NAN), RenderView::kMaxSide);
    EXPECT_GT(raster_side(1e300), RenderView::kMaxSide);
}

// With a size given, the unit is the size over the box diagonal, 65 / 13 = 5, and each box side is
// its voxel count times that unit. With size 0 the last three arguments scale the axes instead: z
// becomes 12 * 1.5 = 18, and the side is the rounded-up diagonal of 3, 4 and 18.
TEST(FrameGeometry, SizeMakesTheDiagonalTheFrameSide) {
    FrameGeometry g = frame_geometry(3, 4, 12, 65, 0, 0, 0);  // diagonal 13 voxels
    EXPECT_EQ(g.side, 65);
    EXPECT_EQ(g.unit_x, 5.0);
    EXPECT_EQ(g.box.x, 15.0);
    EXPECT_EQ(g.box.y, 20.0);
    EXPECT_EQ(g.box.z, 60.0);
    g = frame_geometry(3, 4, 12, 0, 1, 1, 1.5);  // diagonal sqrt(9 + 16 + 324) = 18.68...
    EXPECT_EQ(g.side, 19);
    EXPECT_EQ(g.box.z, 18.0);
}

// GIF screen fields hold 16 bits, so a side of 65535 passes and 65536 fails. Units can reach that
// limit too: a box of 65535 by 0.5 by 0.5 has a diagonal just above 65535, which rounds up to
// 65536.
TEST(FrameGeometry, ASideAGifCannotHoldFailsBeforeAnyAllocation) {
    const std::string byte_write = "byte write error.\n";
    EXPECT_EQ(fatal_text([] { frame_geometry(1, 1, 1, 65535, 0, 0, 0); }), "<no error>");
    EXPECT_EQ(fatal_text([] { frame_geometry(1, 1, 1, 65536, 0, 0, 0); }), byte_write);
    EXPECT_EQ(fatal_text([] { frame_geometry(1, 1, 1, 0, 65535, 0.5, 0.5); }), byte_write);
    EXPECT_EQ(fatal_text([] { frame_geometry(1, 1, 1, 0, 1e300, 1e300, 1); }), byte_write);
    EXPECT_EQ(fatal_text([] { frame_geometry(1, 1, 1, 0, INFINITY, 1, 1); }), byte_write);
}

// The arguments are a size, or three units when units is set, then gamma, bias, three background
// components, three foreground components and the GIF name. Each case expects the message for the
// first bad argument in that order, even when a later argument is also bad.
TEST(ViewArguments, ChecksInCommandLineOrder) {
    struct Case {
        const char* desc;
        std::vector<std::string> args;  // size or units, then gamma ... GIF
        bool units;
        const char* message;
    };
    const Case cases[] = {
        {"good size", {"100", "1", "0", "0", "0", "0", "255", "255", "255", "o.gif"}, false, nullptr},
        {"good units", {"1", "2.5", "3", "1", "0", "0", "0", "0", "-1", "0", "0", "o.gif"}, true, nullptr},
        {"size 0", {"0", "1", "0", "0", "0", "0", "0", "0", "0", "o.gif"}, false, kBadSize},
        {"size not a number", {"x", "0", "0", "0", "0", "0", "0", "0", "0", "o.gif"}, false, kBadSize},
        {"a unit of 0 before bad gamma", {"1", "0", "1", "0", "0", "0", "0", "0", "0", "0", "0", "o.gif"}, true, kBadUnit},
        {"a NaN unit", {"1", "1", "nan", "1", "0", "0", "0", "0", "0", "0", "0", "o.gif"}, true, kBadUnit},
        {"gamma 0", {"9", "0", "0", "0", "0", "0", "0", "0", "0", "o.gif"}, false, kBadGamma},
        {"bias above 255", {"9", "1", "255.5", "0", "0", "0", "0", "0", "0", "o.gif"}, false, kBadBias},
        {"bias NaN", {"9", "1", "nan", "0", "0", "0", "0", "0", "0", "o.gif"}, false, kBadBias},
        {"background 256", {"9", "1", "0", "0", "256", "0", "0", "0", "0", "o.gif"}, false, kBadBackground},
        {"background -1 before bad foreground", {"9", "1", "0", "-1", "0", "0", "256", "0", "0", "o.gif"}, false, kBadBackground},
        {"foreground 256 after a negative one", {"9", "1", "0", "0", "0", "0", "-1", "0", "256", "o.gif"}, false, kBadForeground},
        {"a huge size saturates", {"99999999999", "1", "0", "0", "0", "0", "0", "0", "0", "o.gif"}, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        std::vector<char*> argv;
        // check_view_arguments takes char pointers. These point into c.args, which lives for the
        // whole call.
        for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        std::string text = fatal_text([&] { check_view_arguments(argv.data(), c.units); });
        EXPECT_EQ(text, c.message ? std::string(c.message) + "\n" : "<no error>");
    }
    std::vector<std::string> args = {"2", "1.5", "9", "10", "10", "10", "-1", "300", "0", "-"};
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // 300 after a negative component is still "bad foreground."
    EXPECT_EQ(fatal_text([&] { check_view_arguments(argv.data(), false); }), std::string(kBadForeground) + "\n");
    // argv still holds the pointer taken from the old string, so it is fetched again after the
    // assignment and not assumed to stay the same.
    args[7] = "0";
    argv[7] = const_cast<char*>(args[7].c_str());
    // With the foreground now -1, 0, 0 it is off, and with a background of 10, 10, 10 the result
    // is expected to be grey.
    ViewArguments a = check_view_arguments(argv.data(), false);
    EXPECT_EQ(a.size, 2);
    EXPECT_EQ(a.gamma, 1.5);
    EXPECT_EQ(a.bias, 9);
    EXPECT_FALSE(a.foreground.has_value());
    EXPECT_TRUE(a.grey);
    EXPECT_EQ(a.gif, "-");
    // int_argument reads a leading decimal integer after blanks and ignores what follows, so
    // "0x10" stops at the x and gives 0. Values past 32 bits saturate, which the huge size case
    // above also relies on.
    EXPECT_EQ(int_argument("  12abc"), 12);
    EXPECT_EQ(int_argument("0x10"), 0);
    EXPECT_EQ(int_argument("-99999999999"), INT32_MIN);
}

// One frame through the steps, decoded by giflib: background where nothing is drawn, the
// drawing between fill and outline, the outline on top in the foreground colour.
TEST(FrameSteps, OneFrameFromFillToAppend) {
    for (bool grey : {true, false}) {
        SCOPED_TRACE(grey ? "grey" : "colour");
        std::FILE* out = std::tmpfile();
        const int side = 40;
        FrameBuffer frame(side, grey);
        const Rgb bg = grey ? Rgb{20, 20, 20} : Rgb{10, 20, 30};
        const Rgb fg = grey ? Rgb{250, 250, 250} : Rgb{250, 0, 0};
        {
            GifWriter gif(out);
            gif_begin_frames(gif, frame);
            FrameSteps steps(frame, {10, 10, 10}, bg, fg);
            int drawn = 0;
            // Seen from a corner, so that all of the box lies inside the raster.
            steps.render_frame(0.7, 0.5, [&](RenderView& view) {
                EXPECT_EQ(frame.red_rows()[0][0], bg.red);  // the background is already there
                frame.set_colour(100, 100, 100);
                view.render_triangle({0, 0, 10}, {10, 0, 10}, {10, 10, 10},
                                     [&](int c, int r) { ++drawn, frame.frame_put_colour(c, r); });
            });
            EXPECT_GT(drawn, 20);
            gif_image_frame(gif, frame);
            gif.gif_end();
        }
        // After the writes the file position is at the end, so ftell gives the length of the
        // stream.
        std::string bytes(static_cast<std::size_t>(std::ftell(out)), '\0');
        std::rewind(out);
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), out), bytes.size());
        std::fclose(out);
        test::DecodedGif d = decode_gif(bytes);
        ASSERT_TRUE(d.ok) << d.error;
        ASSERT_EQ(d.images.size(), 1u);
        // Grey frames share one global table, and colour frames carry a local table each.
        EXPECT_EQ(d.global_table.has_value(), grey);
        EXPECT_EQ(d.images[0].local_table.has_value(), !grey);
        const std::vector<Rgb>& table = grey ? *d.global_table : *d.images[0].local_table;
        int background = 0, foreground = 0, face = 0;
        for (std::uint8_t index : d.images[0].pixels) {
            Rgb c = table[index];
            background += c == bg;
            foreground += c == fg;
            face += c == Rgb{100, 100, 100};
        }
        // Every pixel must be one of the three colours, so no other colour appears in the image.
        EXPECT_EQ(background + foreground + face, side * side);
        EXPECT_GT(background, side * side / 3);
        EXPECT_GT(foreground, 30);  // the outline is on top where it is not hidden
        EXPECT_GT(face, 20);
        EXPECT_EQ(table[d.images[0].pixels[0]], bg);  // a corner pixel is background
    }
}

// With no foreground colour, both outline calls draw nothing. After begin_frame all 16 by 16
// pixels still hold the background red value of 7.
TEST(FrameSteps, NoOutlineWhenTheForegroundIsOff) {
    FrameBuffer frame(16, true);
    FrameSteps steps(frame, {4, 4, 4}, {7, 7, 7}, std::nullopt);
    steps.begin_frame(0.3, 0.2);
    steps.draw_box_outline();
    steps.draw_foreground_line({0, 0, 0}, {4, 4, 4});
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j) EXPECT_EQ(frame.red_rows()[i][j], 7);
    steps.end_frame();
}

}  // namespace
}  // namespace slicemesh
