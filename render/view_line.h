#pragma once
// One line (piece) of the trigon renderer's view script: "t0 p0 [dt dp count]", angles in
// degrees. The C library's sscanf with exactly "%lf %lf %lf %lf %d" decides what the
// numbers are, so "1e 5", hex floats, "inf" and "nan" read as it reads them.

#include <cstdio>

namespace slicemesh {

struct ViewLine {
    double t0 = 0, p0 = 0;  // azimuth and elevation of frame 0
    double dt = 0, dp = 0;  // their steps from frame to frame
    int count = 0;          // frames the line gives; 0 when it is skipped
};

// Two numbers give one frame; five numbers with a count of at least 1 give count
// frames; anything else gives none.
inline ViewLine parse_view_line(const char* piece) {
    ViewLine v;
    int count = 0;
    const int fields = std::sscanf(piece, "%lf %lf %lf %lf %d", &v.t0, &v.p0, &v.dt, &v.dp, &count);
    if (fields == 2) {
        v.dt = v.dp = 0;
        v.count = 1;
    } else if (fields == 5 && count >= 1) {
        v.count = count;
    }
    return v;
}

}  // namespace slicemesh
