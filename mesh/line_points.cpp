#include "mesh/line_points.h"

namespace slicemesh {

LinePoints::LinePoints(const std::vector<FaceRect>& rects) {
    entries_.reserve(rects.size() * 12);
    for (const FaceRect& r : rects) {
        const int a = r.dir / 2;
        const auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b_axis(a)),
                   uc = static_cast<std::size_t>(c_axis(a));
        for (int corner = 0; corner < 4; ++corner) {
            std::array<int, 3> p{};
            p[ua] = r.plane;
            p[ub] = (corner & 1) ? r.b1 : r.b0;
            p[uc] = (corner & 2) ? r.c1 : r.c0;
            for (int axis = 0; axis < 3; ++axis)
                entries_.push_back(entry(line_key(axis, p), p[static_cast<std::size_t>(axis)]));
        }
    }
    std::sort(entries_.begin(), entries_.end());
    entries_.erase(std::unique(entries_.begin(), entries_.end()), entries_.end());
}

}  // namespace slicemesh
