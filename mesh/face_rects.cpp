#include "mesh/face_rects.h"

#include <algorithm>
#include <cstring>

namespace slicemesh {

namespace {

// Merges the face rows of one plane and one direction into rectangles: a run of equal
// labels grows into the next row while that row has a run with the same ends and label.
// Rows run along one in-plane axis and runs along the other; transposed says that runs
// lie along c (and rows along b).
class RectMerger {
public:
    RectMerger(int dir, int plane, int run_origin, bool transposed)
        : dir_(dir), plane_(plane), run_origin_(run_origin), transposed_(transposed) {}

    // labels[i] is the face label of cell run_origin + i in row r, or -1 for no face.
    void next_row(std::vector<FaceRect>& out, const std::int32_t* labels, int n, int r) {
        next_.clear();
        std::size_t k = 0;
        for (int i = 0; i < n;) {
            if (labels[i] < 0) {
                ++i;
                continue;
            }
            int end = i + 1;
            while (end < n && labels[end] == labels[i]) ++end;
            while (k < open_.size() && open_[k].first < i) close(out, open_[k++], r);
            if (k < open_.size() && open_[k].first == i && open_[k].end == end && open_[k].label == labels[i])
                next_.push_back(open_[k++]);
            else
                next_.push_back({i, end, labels[i], r});
            i = end;
        }
        while (k < open_.size()) close(out, open_[k++], r);
        open_.swap(next_);
    }
    // A row without faces.
    void empty_row(std::vector<FaceRect>& out, int r) {
        for (const Open& o : open_) close(out, o, r);
        open_.clear();
    }
    void finish(std::vector<FaceRect>& out, int r_end) { empty_row(out, r_end); }

private:
    struct Open {
        int first, end;  // run cells, relative to run_origin
        std::int32_t label;
        int row;  // first row
    };
    void close(std::vector<FaceRect>& out, const Open& o, int r_end) {
        const int s0 = run_origin_ + o.first, s1 = run_origin_ + o.end;
        if (transposed_)
            out.push_back({plane_, o.row, r_end, s0, s1, static_cast<std::uint16_t>(o.label), static_cast<std::uint8_t>(dir_)});
        else
            out.push_back({plane_, s0, s1, o.row, r_end, static_cast<std::uint16_t>(o.label), static_cast<std::uint8_t>(dir_)});
    }

    int dir_, plane_, run_origin_;
    bool transposed_;
    std::vector<Open> open_;  // rectangles reaching the previous row, by first cell
    std::vector<Open> next_;
};

// The face rows of one pair of voxel rows: low is the row before the plane, high the
// row after it (nullptr outside the box). Returns false when there is no face.
bool face_row(const std::uint16_t* low, const std::uint16_t* high, int n, const std::vector<std::uint8_t>& solid,
              std::int32_t* minus, std::int32_t* plus) {
    if (low && high && std::memcmp(low, high, static_cast<std::size_t>(n) * 2) == 0) return false;
    bool any = false;
    for (int i = 0; i < n; ++i) {
        const std::int32_t l = low ? low[i] : -1, h = high ? high[i] : -1;
        std::int32_t m = -1, p = -1;
        if (l != h) {
            const bool sl = l >= 0 && solid[static_cast<std::size_t>(l)], sh = h >= 0 && solid[static_cast<std::size_t>(h)];
            // The face of the voxel after the plane looks down the axis, and the other way round.
            if (sh && !sl) m = h;
            if (sl && !sh) p = l;
            any = any || sl != sh;
        }
        minus[i] = m;
        plus[i] = p;
    }
    return any;
}

// Keeps one pair of mergers per plane while the rows are visited in the outer loop.
class PlaneMergers {
public:
    PlaneMergers(int axis, int p_first, int p_last, int run_origin, bool transposed) : p_first_(p_first) {
        for (int p = p_first; p <= p_last; ++p) {
            minus_.emplace_back(2 * axis, p, run_origin, transposed);
            plus_.emplace_back(2 * axis + 1, p, run_origin, transposed);
        }
    }
    void row(std::vector<FaceRect>& out, int p, const std::uint16_t* low, const std::uint16_t* high, int n,
             const std::vector<std::uint8_t>& solid, int r) {
        const auto i = static_cast<std::size_t>(p - p_first_);
        minus_row_.resize(static_cast<std::size_t>(n));
        plus_row_.resize(static_cast<std::size_t>(n));
        if (face_row(low, high, n, solid, minus_row_.data(), plus_row_.data())) {
            minus_[i].next_row(out, minus_row_.data(), n, r);
            plus_[i].next_row(out, plus_row_.data(), n, r);
        } else {
            minus_[i].empty_row(out, r);
            plus_[i].empty_row(out, r);
        }
    }
    void finish(std::vector<FaceRect>& out, int r_end) {
        for (auto& m : minus_) m.finish(out, r_end);
        for (auto& m : plus_) m.finish(out, r_end);
    }

private:
    int p_first_;
    std::vector<RectMerger> minus_, plus_;
    std::vector<std::int32_t> minus_row_, plus_row_;
};

}  // namespace

std::vector<FaceRect> collect_face_rects(const LabelVolume& volume, const std::vector<std::uint8_t>& solid,
                                         const VoxelBox& box) {
    std::vector<FaceRect> rects;
    if (box.empty()) return rects;
    const int x0 = box.min[0], x1 = box.max[0], y0 = box.min[1], y1 = box.max[1], z0 = box.min[2], z1 = box.max[2];
    const int nx = x1 - x0 + 1, ny = y1 - y0 + 1;

    // x planes: rows along z, runs along y (b), read from each slice turned x-major.
    {
        PlaneMergers planes(0, x0, x1 + 1, y0, false);
        std::vector<std::uint16_t> turned(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
        for (int z = z0; z <= z1; ++z) {
            for (int y = y0; y <= y1; ++y) {
                const std::uint16_t* row = volume.row(y, z) + x0;
                for (int i = 0; i < nx; ++i) turned[static_cast<std::size_t>(i) * static_cast<std::size_t>(ny) + static_cast<std::size_t>(y - y0)] = row[i];
            }
            const auto column = [&](int x) {
                return x < x0 || x > x1 ? nullptr : turned.data() + static_cast<std::size_t>(x - x0) * static_cast<std::size_t>(ny);
            };
            for (int p = x0; p <= x1 + 1; ++p) planes.row(rects, p, column(p - 1), column(p), ny, solid, z);
        }
        planes.finish(rects, z1 + 1);
    }
    // y planes: rows along z (b), runs along x (c): transposed.
    {
        PlaneMergers planes(1, y0, y1 + 1, x0, true);
        for (int z = z0; z <= z1; ++z) {
            const auto row = [&](int y) { return y < y0 || y > y1 ? nullptr : volume.row(y, z) + x0; };
            for (int p = y0; p <= y1 + 1; ++p) planes.row(rects, p, row(p - 1), row(p), nx, solid, z);
        }
        planes.finish(rects, z1 + 1);
    }
    // z planes: rows along y (c), runs along x (b), one plane at a time.
    for (int p = z0; p <= z1 + 1; ++p) {
        PlaneMergers plane(2, p, p, x0, false);
        for (int y = y0; y <= y1; ++y) {
            const std::uint16_t* low = p - 1 < z0 ? nullptr : volume.row(y, p - 1) + x0;
            const std::uint16_t* high = p > z1 ? nullptr : volume.row(y, p) + x0;
            plane.row(rects, p, low, high, nx, solid, y);
        }
        plane.finish(rects, y1 + 1);
    }
    return rects;
}

}  // namespace slicemesh
