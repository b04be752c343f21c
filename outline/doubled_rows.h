#pragma once
// The doubled grid of the labelled form, two point rows at a time. Point (2k + 1, 2j + 1)
// is the centre of cell (k, j), (2k, 2j + 1) and (2k + 1, 2j) the edges between it and
// its left and upper neighbours, (2k, 2j) the corner of four cells. A point is inside
// only where all the cells it touches are live with one label, so regions of different
// label, and cells touching only at a corner, are kept apart by outside points.
//
// Rows are made as bits, 64 points a word: a face plane is mostly not live, and a word
// of cell flags gives 128 points with a few shifts and masks, where values per point
// would take a store each.

#include <cstdint>
#include <vector>

#include "outline/outline_scan.h"

namespace slicemesh::outline_detail {

class DoubledRows {
public:
    explicit DoubledRows(int n);

    // Starts a rectangle of columns x0..x1 with no live cell row before it.
    void begin(int x0, int x1);
    // Cell row j of the rectangle becomes the current cell row (the previous current one
    // rolls back): a cell is live where work[k] is 0 for k in x0..x1, with label
    // labels[k]. Null rows give a row without live cells. Returns whether any cell of the
    // row is live. Both rows must stay as they are while they are the current or the
    // previous row. With one_label, all live cells are known to share one label.
    bool load_cells(const std::uint8_t* work, const std::int32_t* labels, bool one_label);
    // Point row 2j from the previous and current cell rows, and row 2j + 1 from the
    // current one, for the scan over the rectangle's windows.
    BitPointRow even_row();
    BitPointRow odd_row();
    BitPointRow outside_row() const { return {zeros_.data(), nullptr}; }

private:
    // One cell row of the rectangle; bit i of each word array stands for cell x0 + i.
    struct CellRow {
        std::vector<std::uint64_t> live;  // the cell is live
        std::vector<std::uint64_t> left;  // the cell and the one left of it are live with one label
        std::vector<std::uint64_t> up;    // the cell and the one above it are live with one label
        const std::int32_t* labels = nullptr;  // the row's labels, indexed by column
        // No cell live over the first words.
        void clear(int words);
    };
    // Points from 32 cells at a time: the even point of cell i from bit i of even, its
    // odd point from bit i of odd, shifted so that bit k stands for point column 2 x0 - 1 + k.
    BitPointRow point_row(std::vector<std::uint64_t>& out, const std::uint64_t* even, const std::uint64_t* odd,
                          const std::int32_t* labels);

    int x0_ = 0;
    int cells_ = 0;        // columns in the rectangle
    int cell_words_ = 0;   // words of cell bits in use
    int point_words_ = 0;  // words of point bits in use, the last ones 0
    CellRow rows_[2];
    int current_ = 0;  // rows_[current_] holds cell row j
    std::vector<std::uint64_t> corners_;  // scratch: the corner points of an even row
    std::vector<std::uint64_t> even_;
    std::vector<std::uint64_t> odd_;
    std::vector<std::uint64_t> zeros_;
};

}  // namespace slicemesh::outline_detail
