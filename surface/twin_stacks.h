#pragma once
// The two stacks of a cut view on one voxel grid. A stack whose directory argument
// begins with '-' is missing: an empty volume stands in for it, all label 0, so its side
// of the cut is either empty or, when its table shows label 0, one solid block. Naming
// the same directory and name file twice loads the labels once.

#include <array>
#include <memory>
#include <string_view>

#include "slicein/colour_table.h"
#include "surface/face_sweep.h"
#include "surface/grey_labels.h"
#include "surface/label_store.h"

namespace slicemesh {

inline constexpr const char* image_memory_message = "image memory allocation error.";
inline constexpr const char* bad_pixel_number_message = "bad pixel number.";
inline constexpr const char* no_solid_object_message = "no solid object.";

// The directory and name file arguments of one stack.
struct StackArguments {
    std::string_view directory;
    std::string_view name_file;

    bool missing() const { return !directory.empty() && directory.front() == '-'; }
};

// One side of the cut: a stack's labels and its colour table. store is null for a
// missing stack (the empty volume: every voxel label 0).
struct StackSide {
    std::shared_ptr<const LabelStore> store;
    const ColourTable* colours = nullptr;
};

struct TwinStacks {
    StackExtent extent;              // the common grid: w, h, n
    std::array<StackSide, 2> sides;  // stack 1 (rows below the split), stack 2
    SolidBox box;                    // the solid voxels of both stacks over the whole grid
};

// Reads the stacks (stack 1 first) and finds the box of their solid voxels. Each stack's
// size is checked against the outline's limit ("too large stack.") as soon as its slice
// list is read, before any slice is decoded; stack 2's grid must equal stack 1's ("bad
// pixel number."). Clears grey_mode when a solid voxel's label, in its stack's table, is
// not grey. Fails with "no solid object." when no voxel is solid. At most one of the
// two stacks may be missing.
TwinStacks load_twin_stacks(const StackArguments& first, const StackArguments& second, const ColourTable& first_colours,
                            const ColourTable& second_colours, bool& grey_mode);

}  // namespace slicemesh
