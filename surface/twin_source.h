#pragma once
// The face sweep's source for a cut view: a voxel in a row below the split row comes from
// stack 1, any other from stack 2; it is solid when its stack's table shows its label,
// and a face cell gets the label's colour key (red + 256 green + 65536 blue) from the
// same table. The split row may change between sweeps.

#include <array>
#include <cstdint>
#include <optional>

#include "outline/outline.h"
#include "surface/face_sweep.h"
#include "surface/labelled_source.h"
#include "surface/twin_stacks.h"

namespace slicemesh {

// The colour keys of a table's labels.
LabelValues colour_keys(const ColourTable& colours);

class TwinSource {
public:
    // stacks must outlive the source.
    explicit TwinSource(const TwinStacks& stacks);
    TwinSource(const TwinSource&) = delete;
    TwinSource& operator=(const TwinSource&) = delete;

    // Rows y < split come from stack 1. Only the split's place against 0..h matters, so
    // any value is taken.
    void set_split_row(long long split);
    int split_row() const { return split_; }
    // The grid whose label rows the faces of the next sweep fill.
    void use_outline(Outline& outline);

    void solid_row(Direction d, int p, int row, int first, int last, std::uint8_t* solid);
    void label_faces(Direction d, int p, int row, int first, int last, const std::uint8_t* cells);

private:
    // A stack as a source; a missing stack is all label 0.
    struct Side {
        LabelValues keys{};
        std::optional<LabelledSource> source;  // empty for a missing stack
        std::uint8_t empty_solid = 0;          // missing stack: label 0 is shown
    };

    // Calls f(side, first, last) for the parts of columns first..last that come from
    // each stack; along x planes the columns run along y and can straddle the split.
    template <typename F>
    void by_side(Direction d, int p, int row, int first, int last, F&& f);

    std::array<Side, 2> sides_;
    Outline* outline_ = nullptr;
    int height_;     // h
    int split_ = 0;  // 0..h
};

}  // namespace slicemesh
