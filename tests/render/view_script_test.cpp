#include "render/view_script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "render/view_line.h"

namespace slicemesh {
namespace {

// A stream holding text, as standard input would.
struct TextStream {
    std::FILE* f = std::tmpfile();
    explicit TextStream(const std::string& text) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::rewind(f);
    }
    ~TextStream() { std::fclose(f); }
};

std::vector<std::string> pieces_of(const std::string& text) {
    TextStream in(text);
    ViewScriptReader reader(in.f);
    std::vector<std::string> pieces;
    while (const char* piece = reader.next_piece()) pieces.push_back(piece);
    return pieces;
}

TEST(ViewScriptReader, LongLinesGoOnAsPiecesOf255) {
    const std::string a(255, 'a'), b(300, 'b');
    // A line of exactly 255 characters leaves its line feed as a piece of its own.
    EXPECT_EQ(pieces_of(a + "\n" + b + "\nend"),
              (std::vector<std::string>{a, "\n", b.substr(0, 255), b.substr(255) + "\n", "end"}));
    EXPECT_EQ(pieces_of(""), std::vector<std::string>{});
    EXPECT_EQ(pieces_of("\n\n"), (std::vector<std::string>{"\n", "\n"}));
}

// What the C library's sscanf makes of odd lines, written out by hand.
TEST(ViewLine, OddLinesReadAsTheCLibraryReadsThem) {
    struct Case {
        const char* desc;
        std::string line;
        int count;  // frames
        double t0, p0, dt, dp;
    };
    const double inf = INFINITY;
    const Case cases[] = {
        {"two numbers, one frame", "30 20\n", 1, 30, 20, 0, 0},
        {"five numbers", "0 10 5 -2 36\n", 36, 0, 10, 5, -2},
        {"tabs separate too", "1\t2\t3\t4\t2\n", 2, 1, 2, 3, 4},
        {"an exponent without digits stops the number", "1e 5\n", 1, 1, 5, 0, 0},
        {"an exponent sign without digits", "1e+ 3\n", 1, 1, 3, 0, 0},
        {"exponent", "1e1 -2.5e0\n", 1, 10, -2.5, 0, 0},
        {"hex float", "0x1p3 2\n", 1, 8, 2, 0, 0},
        {"signs and a leading point", "-0 +.5\n", 1, 0, 0.5, 0, 0},
        {"infinity converts", "inf 0\n", 1, inf, 0, 0, 0},
        {"five numbers, count 0", "1 2 3 4 0\n", 0, 1, 2, 3, 4},
        {"five numbers, negative count", "1 2 3 4 -1\n", 0, 1, 2, 3, 4},
        {"a count stops at the point", "1 2 3 4 5.5\n", 5, 1, 2, 3, 4},
        {"one number", "  7\n", 0, 7, 0, 0, 0},
        {"three numbers", "1 2 3\n", 0, 1, 2, 3, 0},
        {"four numbers", "1 2 3 4\n", 0, 1, 2, 3, 4},
        {"a comma ends the fields", "1,2\n", 0, 1, 0, 0, 0},
        {"empty", "\n", 0, 0, 0, 0, 0},
        {"words", "turn 30\n", 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        ViewLine v = parse_view_line(c.line.c_str());
        EXPECT_EQ(v.count, c.count);
        if (c.count == 0) continue;
        EXPECT_EQ(v.t0, c.t0);
        EXPECT_EQ(v.p0, c.p0);
        EXPECT_EQ(v.dt, c.dt);
        EXPECT_EQ(v.dp, c.dp);
    }
    ViewLine nan = parse_view_line("nan 1\n");
    EXPECT_EQ(nan.count, 1);
    EXPECT_TRUE(std::isnan(nan.t0));
}

// The reader and parser together against sscanf on every piece: a line of more than 255
// characters is two lines, and its second part is read on its own.
TEST(ViewLine, PiecesOfALongLineAreLinesOfTheirOwn) {
    const std::string pad(250, ' ');
    const std::string text = pad + "10 20 30\n" + "   " + std::string(260, '1') + " 5\n1 2 3 4 3\n";
    std::vector<int> frames;
    std::vector<std::string> pieces = pieces_of(text);
    ASSERT_EQ(pieces.size(), 5u);
    for (const std::string& piece : pieces) {
        double a, b, c, d;
        int n = 0;
        int fields = std::sscanf(piece.c_str(), "%lf %lf %lf %lf %d", &a, &b, &c, &d, &n);
        int expected = fields == 2 ? 1 : fields == 5 && n >= 1 ? n : 0;
        EXPECT_EQ(parse_view_line(piece.c_str()).count, expected) << piece;
        frames.push_back(parse_view_line(piece.c_str()).count);
    }
    // "10 20" ends the first piece and " 30" begins the second; the 266 characters of the
    // next line split after 255, leaving eight ones and " 5" to stand alone as two numbers.
    EXPECT_EQ(frames, (std::vector<int>{1, 0, 0, 1, 3}));
}

TEST(ScriptAngle, EvaluatesInTheDefiningOrder) {
    for (double start : {0.0, 10.0, 33.3, -720.5}) {
        for (double step : {0.0, 10.0, 0.1, 7.7}) {
            for (int k : {0, 1, 35, 1000}) {
                volatile double degrees = step * k + start;
                volatile double times_pi = degrees * std::numbers::pi;
                EXPECT_EQ(script_angle(start, step, k), times_pi / 180.0);
            }
        }
    }
    // The ordered form differs from a precomputed pi / 180 for some angles.
    int differ = 0;
    for (int d = 0; d < 360; ++d) differ += script_angle(d, 0, 0) != d * (std::numbers::pi / 180.0);
    EXPECT_GT(differ, 0);
}

TEST(ScriptAngle, NonFiniteViewsAreRecognised) {
    EXPECT_TRUE(finite_view(script_angle(1e300, 0, 0), 0));
    EXPECT_FALSE(finite_view(script_angle(0, 1e308, 1000), 0));  // the step overflows
    EXPECT_FALSE(finite_view(0, script_angle(NAN, 0, 0)));
    EXPECT_FALSE(finite_view(script_angle(INFINITY, 0, 0), 0));
}

}  // namespace
}  // namespace slicemesh
