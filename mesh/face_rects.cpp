#include "mesh/face_rects.h"

#include <array>

namespace slicemesh {

namespace {

// Merges the face rows of one plane and one direction into rectangles: a run of equal
// labels grows downward while the next row has a run with the same ends and label.
class RectMerger {
public:
    RectMerger(std::vector<FaceRect>& out, int dir, int plane, int b_origin)
        : out_(out), dir_(dir), plane_(plane), b_origin_(b_origin) {}

    // labels[i] is the face label of cell b_origin + i in row c, or -1 for no face.
    void next_row(const std::int32_t* labels, int n, int c) {
        next_.clear();
        std::size_t k = 0;
        for (int i = 0; i < n;) {
            if (labels[i] < 0) {
                ++i;
                continue;
            }
            int end = i + 1;
            while (end < n && labels[end] == labels[i]) ++end;
            // Close the open rectangles that end before this run.
            while (k < open_.size() && open_[k].b0 < i) close(open_[k++], c);
            if (k < open_.size() && open_[k].b0 == i && open_[k].b1 == end && open_[k].label == labels[i]) {
                next_.push_back(open_[k++]);
            } else {
                next_.push_back({i, end, labels[i], c});
            }
            i = end;
        }
        while (k < open_.size()) close(open_[k++], c);
        open_.swap(next_);
    }
    void finish(int c_end) {
        for (const Open& o : open_) close(o, c_end);
        open_.clear();
    }

private:
    struct Open {
        int b0, b1;  // run cells, relative to b_origin
        std::int32_t label;
        int c0;  // first row
    };
    void close(const Open& o, int c_end) {
        out_.push_back({plane_, b_origin_ + o.b0, b_origin_ + o.b1, o.c0, c_end, static_cast<std::uint16_t>(o.label),
                        static_cast<std::uint8_t>(dir_)});
    }

    std::vector<FaceRect>& out_;
    int dir_, plane_, b_origin_;
    std::vector<Open> open_;  // rectangles reaching the previous row, by b0
    std::vector<Open> next_;
};

}  // namespace

std::vector<FaceRect> collect_face_rects(const LabelVolume& volume, const std::vector<std::uint8_t>& solid,
                                         const VoxelBox& box) {
    std::vector<FaceRect> rects;
    if (box.empty()) return rects;
    for (int a = 0; a < 3; ++a) {
        const auto ua = static_cast<std::size_t>(a);
        const auto ub = static_cast<std::size_t>(b_axis(a)), uc = static_cast<std::size_t>(c_axis(a));
        const int b_first = box.min[ub], n = box.max[ub] - box.min[ub] + 1;
        std::vector<std::int32_t> minus(static_cast<std::size_t>(n)), plus(static_cast<std::size_t>(n));
        std::vector<FaceRect> plus_rects;
        for (int p = box.min[ua]; p <= box.max[ua] + 1; ++p) {
            RectMerger minus_rects(rects, 2 * a, p, b_first);
            RectMerger plus_merger(plus_rects, 2 * a + 1, p, b_first);
            const bool has_low = p > box.min[ua], has_high = p <= box.max[ua];
            for (int c = box.min[uc]; c <= box.max[uc]; ++c) {
                std::array<int, 3> v{};
                v[uc] = c;
                for (int i = 0; i < n; ++i) {
                    v[ub] = b_first + i;
                    std::int32_t low = -1, high = -1;
                    if (has_low) {
                        v[ua] = p - 1;
                        const std::uint16_t l = volume.label(v[0], v[1], v[2]);
                        if (solid[l]) low = l;
                    }
                    if (has_high) {
                        v[ua] = p;
                        const std::uint16_t l = volume.label(v[0], v[1], v[2]);
                        if (solid[l]) high = l;
                    }
                    // A face of the voxel below the plane looks up the axis, and the
                    // other way round.
                    plus[static_cast<std::size_t>(i)] = high < 0 ? low : -1;
                    minus[static_cast<std::size_t>(i)] = low < 0 ? high : -1;
                }
                minus_rects.next_row(minus.data(), n, c);
                plus_merger.next_row(plus.data(), n, c);
            }
            minus_rects.finish(box.max[uc] + 1);
            plus_merger.finish(box.max[uc] + 1);
        }
        rects.insert(rects.end(), plus_rects.begin(), plus_rects.end());
    }
    return rects;
}

}  // namespace slicemesh
