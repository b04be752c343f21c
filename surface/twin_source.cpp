/*
 * Sends each row request of the face sweep to one of two stacks, chosen by the split row. by_side
 * cuts a span of columns into the part from stack 1 and the part from stack 2. solid_row and
 * label_faces then run that side's LabelledSource, or fill the part themselves when the stack is
 * missing. use_outline must be called before label_faces, because a missing side writes straight
 * into the outline's label rows.
 */
#include "surface/twin_source.h"

#include <algorithm>
#include <cstring>

namespace slicemesh {

LabelValues colour_keys(const ColourTable& colours) {
    LabelValues keys{};
    // Red fills the low byte, green the next and blue the third, so red 10, green 1, blue 0 gives
    // 10 + 256 = 266.
    for (std::size_t v = 0; v < 256; ++v) keys[v] = colours.red[v] | colours.green[v] << 8 | colours.blue[v] << 16;
    return keys;
}

TwinSource::TwinSource(const TwinStacks& stacks) : height_(stacks.extent.height) {
    for (std::size_t k = 0; k < 2; ++k) {
        const StackSide& side = stacks.sides[k];
        sides_[k].keys = colour_keys(*side.colours);
        if (side.store)
            sides_[k].source.emplace(*side.store, stacks.box, side.colours->shown, sides_[k].keys);
        else
            sides_[k].empty_solid = side.colours->shown[0] != 0;
    }
}

void TwinSource::set_split_row(long long split) {
    // Clamping keeps by_side's comparisons inside the grid: a split of -5 becomes 0, so all rows
    // come from stack 2, and a split above h becomes h, so all rows come from stack 1.
    split_ = static_cast<int>(std::clamp<long long>(split, 0, height_));
}

void TwinSource::use_outline(Outline& outline) {
    outline_ = &outline;
    for (Side& side : sides_)
        if (side.source) side.source->use_outline(outline);
}

template <typename F>
void TwinSource::by_side(Direction d, int p, int row, int first, int last, F&& f) {
    switch (axis_of(d)) {
    case 0:  // x plane: columns are y
        // For example, columns 3..9 with split 6 go to stack 1 as 3..5 and to stack 2 as 6..9; a
        // span that lies wholly on one side makes only one call.
        if (first < split_) f(sides_[0], first, std::min(last, split_ - 1));
        if (last >= split_) f(sides_[1], std::max(first, split_), last);
        break;
    case 1:  // y plane p
        f(sides_[p < split_ ? 0 : 1], first, last);
        break;
    default:  // z plane: rows are y
        f(sides_[row < split_ ? 0 : 1], first, last);
        break;
    }
}

void TwinSource::solid_row(Direction d, int p, int row, int first, int last, std::uint8_t* solid) {
    by_side(d, p, row, first, last, [&](Side& side, int from, int to) {
        // Each part is written at its own offset in the caller's buffer, so in that example stack
        // 2's part starts at solid + 3.
        std::uint8_t* out = solid + (from - first);
        if (side.source)
            side.source->solid_row(d, p, row, from, to, out);
        else
            std::memset(out, side.empty_solid, static_cast<std::size_t>(to - from + 1));
    });
}

void TwinSource::label_faces(Direction d, int p, int row, int first, int last, const std::uint8_t* cells) {
    by_side(d, p, row, first, last, [&](Side& side, int from, int to) {
        if (side.source) {
            side.source->label_faces(d, p, row, from, to, cells);
            return;
        }
        // A missing stack writes label 0's key into the row's face cells (cell value 0) itself.
        std::int32_t* labels = outline_->label_row(row);
        for (int col = from; col <= to; ++col)
            if (cells[col] == 0) labels[col] = side.keys[0];
    });
}

}  // namespace slicemesh
