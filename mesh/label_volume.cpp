/*
 * Stores each added slice as one z layer of width by height labels and widens the box of each
 * label found in it. A slice of the extent's size is moved in whole; any other is cropped or
 * padded with zeros into a fresh layer.
 */
#include "mesh/label_volume.h"

#include <algorithm>

namespace slicemesh {

LabelVolume::LabelVolume(StackExtent extent)
    : extent_(extent), width_(static_cast<std::size_t>(extent.width)), boxes_(65536) {
    slices_.reserve(static_cast<std::size_t>(extent.count));
}

void LabelVolume::add_slice(SliceImage16 slice) {
    const int z = static_cast<int>(slices_.size());
    const int w = std::min(slice.width, extent_.width), h = std::min(slice.height, extent_.height);
    const bool full = slice.width == extent_.width && slice.height == extent_.height;
    std::vector<std::uint16_t>& out =
        full ? slices_.emplace_back(std::move(slice.samples))
             : slices_.emplace_back(width_ * static_cast<std::size_t>(extent_.height), 0);
    for (int y = 0; y < h; ++y) {
        // When full, the samples were moved into out, so the rows are read back from there.
        const std::uint16_t* in = full ? out.data() + static_cast<std::size_t>(y) * width_ : slice.row(y);
        if (!full) std::copy(in, in + w, out.data() + static_cast<std::size_t>(y) * width_);
        // Runs of one label widen its box once, at their two ends.
        for (int x = 0; x < w;) {
            int end = x + 1;
            while (end < w && in[end] == in[x]) ++end;
            boxes_[in[x]].widen(x, y, z);
            boxes_[in[x]].widen(end - 1, y, z);
            x = end;
        }
    }
    // Padding appears when the slice is narrower or shorter than the extent; widening label 0 by
    // the layer's two far corners covers it.
    if (w < extent_.width || h < extent_.height) {
        // the padding is label 0
        VoxelBox& zero = boxes_[0];
        zero.widen(0, 0, z);
        zero.widen(extent_.width - 1, extent_.height - 1, z);
    }
}

}  // namespace slicemesh
