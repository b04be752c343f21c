#pragma once
// One line (piece) of the cut view's script: "s0 t0 p0 [ds dt dp count]": the split row
// and the azimuth and elevation (degrees) of a first frame, their steps from frame to
// frame and the frame count. The C library's sscanf with exactly
// "%d %lf %lf %d %lf %lf %d" decides what the numbers are.

#include <cstdio>

namespace slicemesh {

struct CutLine {
    int s0 = 0;
    double t0 = 0, p0 = 0;
    int ds = 0;
    double dt = 0, dp = 0;
    int count = 0;  // frames the line gives; 0 when it is skipped
};

// Three numbers give one frame; seven numbers with a count of at least 1 give count
// frames; anything else gives none.
inline CutLine parse_cut_line(const char* piece) {
    CutLine l;
    int count = 0;
    const int fields = std::sscanf(piece, "%d %lf %lf %d %lf %lf %d", &l.s0, &l.t0, &l.p0, &l.ds, &l.dt, &l.dp, &count);
    if (fields == 3) {
        l.ds = 0;
        l.dt = l.dp = 0;
        l.count = 1;
    } else if (fields == 7 && count >= 1) {
        l.count = count;
    } else {
        l = CutLine{};
    }
    return l;
}

// Frame k's split row ds k + s0, computed wide: no step can overflow, and only its
// place against the rows 0..h matters.
inline long long cut_split_row(const CutLine& l, int k) { return static_cast<long long>(l.ds) * k + l.s0; }

}  // namespace slicemesh
