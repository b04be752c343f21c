/*
 * Produces the fans and the strip described in rect_triangles.h, taking points by index from the
 * four side lists. A rectangle with only its four corners gives two fan triangles and an empty
 * strip.
 */
#include "mesh/rect_triangles.h"

namespace slicemesh {

void triangulate_rect(const RectSides& s, std::vector<std::array<int, 3>>& out) {
    const int after_low_left = s.bottom[1];
    const int after_high_right = s.top[1];
    for (std::size_t i = 0; i + 1 < s.left.size(); ++i) out.push_back({s.left[i], s.left[i + 1], after_low_left});
    for (std::size_t i = 0; i + 1 < s.right.size(); ++i) out.push_back({s.right[i], s.right[i + 1], after_high_right});

    // Strip between bottom[1..] (rising b) and top[1..] reversed (rising b as well).
    const std::size_t nb = s.bottom.size() - 1, nt = s.top.size() - 1;
    const auto bottom = [&](std::size_t i) { return s.bottom[i + 1]; };
    const auto bottom_b = [&](std::size_t i) { return s.bottom_b[i + 1]; };
    const auto top = [&](std::size_t j) { return s.top[nt - j]; };
    const auto top_b = [&](std::size_t j) { return s.top_b[nt - j]; };
    std::size_t i = 0, j = 0;
    while (i + 1 < nb || j + 1 < nt) {
        // Bottom advances while its next b is no greater than top's next b, so each triangle spans
        // the nearer gap. Ties go to bottom, and once top is used up only bottom can move.
        if (j + 1 == nt || (i + 1 < nb && bottom_b(i + 1) <= top_b(j + 1))) {
            out.push_back({bottom(i), bottom(i + 1), top(j)});
            ++i;
        } else {
            out.push_back({bottom(i), top(j + 1), top(j)});
            ++j;
        }
    }
}

}  // namespace slicemesh
