#pragma once
// Triangulates a rectangle whose sides carry extra points, without a facet of zero
// area: a fan over the left side from the first point after the low-left corner, a fan
// over the right side from the first point after the high-right corner, and between the
// remaining bottom and top points a strip whose every triangle has two corners on one
// side and one on the other. A rectangle with k points gives k - 2 triangles.

#include <array>
#include <vector>

namespace slicemesh {

// The points of each side, corners included, in counter-clockwise order (b right, c
// up): bottom from (b0, c0) to (b1, c0), right from (b1, c0) to (b1, c1), top from
// (b1, c1) to (b0, c1), left from (b0, c1) to (b0, c0). Each side has at least its two
// corners; a point is an index into the caller's point list.
struct RectSides {
    std::vector<int> bottom, right, top, left;
    std::vector<int> bottom_b, top_b;  // the b coordinate of each bottom and top point
};

// Appends counter-clockwise triangles (three point indices each) to out.
void triangulate_rect(const RectSides& sides, std::vector<std::array<int, 3>>& out);

}  // namespace slicemesh
