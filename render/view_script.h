#pragma once
// The view script of the renderers: standard input read line by line in pieces of at most
// 255 characters, as fgets into a 256-byte buffer reads it (a longer line goes on as
// further pieces), and the angles of the frames a line asks for.

#include <cmath>
#include <cstdio>
#include <numbers>

namespace slicemesh {

class ViewScriptReader {
public:
    static constexpr int kPieceSize = 255;

    // The stream stays the caller's. A colour table read from it before leaves the
    // script where the table ended.
    explicit ViewScriptReader(std::FILE* in) : in_(in) {}

    // The next piece, NUL-terminated and at most kPieceSize characters (its line feed
    // included when it ends a line), or null at the end of the input.
    const char* next_piece() { return std::fgets(piece_, sizeof piece_, in_); }

private:
    std::FILE* in_;
    char piece_[kPieceSize + 1];  // the latest piece
};

// Frame k's angle in radians, evaluated as ((step k + start) pi) / 180 in this order:
// multiplying by a precomputed pi / 180 can flip a rounded pixel.
inline double script_angle(double start, double step, int k) {
    return ((step * k + start) * std::numbers::pi) / 180.0;
}

// A frame whose angles are not finite (a script's "nan" or "inf", or a step that
// overflows) is skipped, as a malformed line is: nothing sensible can be drawn from it.
inline bool finite_view(double t, double p) { return std::isfinite(t) && std::isfinite(p); }

}  // namespace slicemesh
