#include "outline/doubled_rows.h"

#include <algorithm>
#include <bit>

namespace slicemesh::outline_detail {

namespace {

// The bits of candidates (for cells i of a word) where same(i) holds.
template <typename Same>
std::uint64_t keep_if(std::uint64_t candidates, Same same) {
    std::uint64_t kept = 0;
    for (std::uint64_t rest = candidates; rest != 0; rest &= rest - 1) {
        const int i = std::countr_zero(rest);
        if (same(i)) kept |= std::uint64_t{1} << i;
    }
    return kept;
}

// Whether two cells have one label. Labels are compared as cell values 2 x label + 1,
// which wrap: the top bit does not count.
bool same_label(std::int32_t a, std::int32_t b) {
    return ((static_cast<std::uint32_t>(a) ^ static_cast<std::uint32_t>(b)) << 1) == 0;
}

// Bit i of a 32-bit x moved to bit 2 i.
std::uint64_t spread32(std::uint64_t x) {
    x = (x | x << 16) & 0x0000FFFF0000FFFFULL;
    x = (x | x << 8) & 0x00FF00FF00FF00FFULL;
    x = (x | x << 4) & 0x0F0F0F0F0F0F0F0FULL;
    x = (x | x << 2) & 0x3333333333333333ULL;
    x = (x | x << 1) & 0x5555555555555555ULL;
    return x;
}

}  // namespace

DoubledRows::DoubledRows(int n) {
    const std::size_t cell_words = static_cast<std::size_t>(n) / 64 + 2;
    const std::size_t point_words = (2 * static_cast<std::size_t>(n) + 3) / 64 + 3;
    for (CellRow& row : rows_) {
        row.live.assign(cell_words, 0);
        row.left.assign(cell_words, 0);
        row.up.assign(cell_words, 0);
    }
    corners_.assign(cell_words, 0);
    even_.assign(point_words, 0);
    odd_.assign(point_words, 0);
    zeros_.assign(point_words, 0);
}

void DoubledRows::begin(int x0, int x1) {
    x0_ = x0;
    cells_ = x1 - x0 + 1;
    cell_words_ = cells_ / 64 + 1;
    // The scan reads the word after the last window's: windows 0 .. 2 cells.
    point_words_ = (2 * cells_ + 1) / 64 + 2;
    for (CellRow& row : rows_) {
        row.clear(cell_words_);
        row.labels = nullptr;
    }
}

void DoubledRows::CellRow::clear(int words) {
    std::fill_n(live.begin(), words, 0);
    std::fill_n(left.begin(), words, 0);
    std::fill_n(up.begin(), words, 0);
}

bool DoubledRows::load_cells(const std::uint8_t* work, const std::int32_t* labels, bool one_label) {
    current_ ^= 1;
    CellRow& row = rows_[current_];
    const CellRow& above = rows_[current_ ^ 1];
    row.labels = labels;
    if (work == nullptr) {
        row.clear(cell_words_);
        return false;
    }
    zero_bits(work + x0_, cells_, row.live.data());
    std::uint64_t any = 0;
    std::uint64_t carry = 0;  // whether the cell before the word is live; never for the first
    for (int w = 0; w < cell_words_; ++w) {
        const std::size_t i = static_cast<std::size_t>(w);
        const std::uint64_t live = row.live[i];
        any |= live;
        const int first = x0_ + 64 * w;  // the column of bit 0
        const std::uint64_t left = live & (live << 1 | carry), up = live & above.live[i];
        if (one_label) {
            row.left[i] = left;
            row.up[i] = up;
        } else {
            // Cell x0 - 1 is never live, so no label left of the rectangle is read.
            row.left[i] = keep_if(left, [&](int b) { return same_label(labels[first + b], labels[first + b - 1]); });
            row.up[i] = keep_if(up, [&](int b) { return same_label(labels[first + b], above.labels[first + b]); });
        }
        carry = live >> 63;
    }
    return any != 0;
}

BitPointRow DoubledRows::even_row() {
    // A corner point needs the four cells around it live with one label: the upper two
    // alike, the lower two alike, and the right two alike. Its edge point needs the cell
    // and the one above it.
    const CellRow& row = rows_[current_];
    const CellRow& above = rows_[current_ ^ 1];
    for (int w = 0; w < cell_words_; ++w) {
        const std::size_t i = static_cast<std::size_t>(w);
        corners_[i] = above.left[i] & row.left[i] & row.up[i];
    }
    return point_row(even_, corners_.data(), row.up.data(), row.labels);
}

BitPointRow DoubledRows::odd_row() {
    // The edge point needs the cell and the one left of it, the centre only the cell.
    const CellRow& row = rows_[current_];
    return point_row(odd_, row.left.data(), row.live.data(), row.labels);
}

BitPointRow DoubledRows::point_row(std::vector<std::uint64_t>& out, const std::uint64_t* even,
                                   const std::uint64_t* odd, const std::int32_t* labels) {
    // Points 2 x0 + 2 i and 2 x0 + 2 i + 1 are bits 2 i + 1 and 2 i + 2 of the row, so each
    // word of interleaved points moves up one bit into the next.
    std::uint64_t carry = 0;
    for (int t = 0; t < point_words_; ++t) {
        const int w = t / 2;
        std::uint64_t points = 0;
        if (w < cell_words_) {
            const std::size_t i = static_cast<std::size_t>(w);
            const int shift = 32 * (t % 2);
            const std::uint64_t e = even[i] >> shift & 0xFFFFFFFFULL, o = odd[i] >> shift & 0xFFFFFFFFULL;
            // Most words of a face plane have no live cell.
            if ((e | o) != 0) points = spread32(e) | spread32(o) << 1;
        }
        out[static_cast<std::size_t>(t)] = points << 1 | carry;
        carry = points >> 63;
    }
    return {out.data(), labels};
}

}  // namespace slicemesh::outline_detail
