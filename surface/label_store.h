#pragma once
// The labelled stack, kept so that the face sweep can scan all three axes after a single
// reading pass. Labels are only ever looked up where faces are, so each row is held as
// runs of equal labels (the ends of the runs, then their labels) unless its runs would
// take more room than the row itself; segmented volumes then need a small fraction of a
// byte per voxel. The shown flags are kept beside them at one bit per voxel.
//
// Slices smaller than the stack read as padded with 0 on the right and on the upper side.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "slicein/slice_list.h"
#include "slicein/tiff_slice.h"
#include "surface/face_sweep.h"

namespace slicemesh {

using LabelTable = std::array<std::uint8_t, 256>;

// The labels of one slice. Row y: runs end_at[y] .. end_at[y + 1] - 1 of ends, whose labels
// start at labels[label_at[y]]; a row without runs holds all its labels from there.
struct PackedRows {
    std::vector<std::uint32_t> label_at;  // height + 1 entries
    std::vector<std::uint32_t> end_at;    // height + 1 entries
    std::vector<std::uint16_t> ends;      // x just past each run
    std::vector<std::uint8_t> labels;
};

// One slice of a label store, made apart from the store (on any thread) and then added.
struct PackedSlice {
    PackedRows rows;
    std::vector<std::uint64_t> bits;  // the shown flags, height rows of the store's bit words
    SolidBox box;                     // of this slice's shown voxels
    std::array<bool, 256> present{};  // labels that occur
};

class LabelStore {
public:
    // memory_error is the owning program's message for a failed allocation.
    LabelStore(StackExtent extent, std::string_view memory_error);

    // The labels of another store seen through another shown table: nothing is read or
    // copied again, only the solid bits are made anew. Widens box to the voxels whose
    // label is shown and, given present, marks every label that occurs.
    LabelStore(const LabelStore& labels, const LabelTable& shown, SolidBox& box, std::array<bool, 256>* present);

    // Slice z packed with its flags, box and the labels that occur; touches no state of
    // the store, so several slices can be packed at once.
    PackedSlice pack(const SliceImage8& slice, int z, const LabelTable& shown) const;
    // Appends the next packed slice and widens box and, given present, the labels by it.
    void add(PackedSlice slice, SolidBox& box, std::array<bool, 256>* present);
    // Both in one step.
    void add_slice(SliceImage8 slice, const LabelTable& shown, SolidBox& box, std::array<bool, 256>* present) {
        add(pack(slice, slice_count(), shown), box, present);
    }

    StackExtent extent() const { return extent_; }
    // The labels that occur anywhere in the slices added so far.
    const std::array<bool, 256>& labels_present() const { return present_; }
    int slice_count() const { return static_cast<int>(slices_->size()); }

    std::uint8_t label(int x, int y, int z) const {
        const PackedRows& s = (*slices_)[static_cast<std::size_t>(z)];
        const std::size_t row = static_cast<std::size_t>(y);
        const std::uint8_t* labels = s.labels.data() + s.label_at[row];
        const std::uint16_t* first = s.ends.data() + s.end_at[row];
        const std::uint16_t* last = s.ends.data() + s.end_at[row + 1];
        if (first == last) return labels[x];
        return labels[run_past(first, last, x) - first];
    }
    // True when both read the same labels (one was made from the other).
    bool shares_labels(const LabelStore& other) const { return slices_ == other.slices_; }
    // Row y of slice z as width labels.
    void unpack_row(int y, int z, std::uint8_t* out) const;

    // The shown flags at one bit per voxel, bit x % 64 of word x / 64 of a row, kept for
    // stacks at least 64 wide: every sweep direction then reads bits instead of looking each
    // label up again.
    bool has_solid_bits() const { return bit_words_ != 0; }
    std::size_t bit_words() const { return bit_words_; }
    const std::uint64_t* solid_bits(int y, int z) const {
        return bits_[static_cast<std::size_t>(z)].data() + static_cast<std::size_t>(y) * bit_words_;
    }

    // Frees the labels once the surface is out.
    void release() {
        slices_.reset();
        std::vector<std::vector<std::uint64_t>>().swap(bits_);
    }

private:
    using Slices = std::vector<PackedRows>;

    // The first run ending past x: segmented rows have a handful of runs, noisy ones many.
    static const std::uint16_t* run_past(const std::uint16_t* first, const std::uint16_t* last, int x) {
        if (last - first > 16) return std::upper_bound(first, last, x);
        while (*first <= x) ++first;
        return first;
    }

    // The flags of row y of a packed slice z: its bits (when kept), box and present.
    void mark_row(const PackedRows& rows, int y, int z, const std::array<std::uint8_t, 256>& solid,
                  std::uint64_t* bits, SolidBox& box, std::array<bool, 256>* present) const;
    // The same for a row of width labels.
    void mark_labels(const std::uint8_t* in, int y, int z, const std::array<std::uint8_t, 256>& solid,
                     std::uint64_t* bits, SolidBox& box, std::array<bool, 256>* present) const;

    StackExtent extent_;
    std::size_t width_;
    std::string_view memory_error_;
    std::shared_ptr<Slices> slices_;                 // shared by the stores made from this one
    std::size_t bit_words_;                          // words per row of bits_, 0 below width 64
    std::vector<std::vector<std::uint64_t>> bits_;   // per slice, height rows of bit_words_ words
    std::array<bool, 256> present_{};
};

// A stack read into its label store, with the box of its shown voxels and the labels that
// occur anywhere in it.
struct LoadedStack {
    LabelStore store;
    SolidBox box;
    std::array<bool, 256> present{};
};

// Reads every slice of the list in order. Refuses with "too large stack." a stack that
// the labelled outline's 16-bit doubled coordinates cannot carry, before reading any slice.
// present is filled only when asked for.
LoadedStack load_label_store(const SliceList& list, const LabelTable& shown, std::string_view memory_error,
                             bool find_present = false);

}  // namespace slicemesh
