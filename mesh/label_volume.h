#pragma once
// The 16-bit labels of a whole stack, kept so that every shell can be swept along all
// three axes after a single reading pass. One vector per slice, so memory grows only as
// slices are really read; smaller slices are padded with label 0.

#include <array>
#include <cstdint>
#include <vector>

#include "slicein/tiff_slice.h"
#include "surface/face_sweep.h"

namespace slicemesh {

// An inclusive voxel box; empty until widened.
struct VoxelBox {
    std::array<int, 3> min{1 << 30, 1 << 30, 1 << 30};
    std::array<int, 3> max{-1, -1, -1};

    bool empty() const { return min[0] > max[0]; }
    void widen(int x, int y, int z) {
        const int p[3] = {x, y, z};
        for (std::size_t a = 0; a < 3; ++a) {
            if (p[a] < min[a]) min[a] = p[a];
            if (p[a] > max[a]) max[a] = p[a];
        }
    }
    void unite(const VoxelBox& o) {
        if (o.empty()) return;
        widen(o.min[0], o.min[1], o.min[2]);
        widen(o.max[0], o.max[1], o.max[2]);
    }
};

class LabelVolume {
public:
    explicit LabelVolume(StackExtent extent);

    // Appends the next slice (z = the number of slices added so far) and widens the box
    // of every label that occurs in it.
    void add_slice(SliceImage16 slice);

    StackExtent extent() const { return extent_; }
    const std::uint16_t* row(int y, int z) const {
        return slices_[static_cast<std::size_t>(z)].data() + static_cast<std::size_t>(y) * width_;
    }
    std::uint16_t label(int x, int y, int z) const { return row(y, z)[x]; }
    // The box of the voxels of one label; empty when the label does not occur.
    const VoxelBox& box_of(std::uint16_t label) const { return boxes_[label]; }

private:
    StackExtent extent_;
    std::size_t width_;
    std::vector<std::vector<std::uint16_t>> slices_;  // each width x height labels, row 0 first
    std::vector<VoxelBox> boxes_;                     // 65536 boxes, indexed by label
};

}  // namespace slicemesh
