/*
 * Holds the work grid, the optional label grid and the scan state, and turns a rectangle of marked
 * cells into triangles. The plain form feeds work-grid byte rows straight to OutlineScan, adding
 * an outside row above and below. The labelled form first passes each cell row through
 * DoubledRows, which yields two bit rows of the doubled point grid per cell row, and scans those.
 * Each outline_regions call restarts the scan, and DoubledRows too in the labelled form, for its
 * rectangle.
 */
#include "outline/outline.h"

#include <algorithm>
#include <cassert>
#include <new>

#include "outline/doubled_rows.h"
#include "outline/outline_scan.h"
#include "base/diagnostics.h"

namespace slicemesh {

using outline_detail::BitPointRow;
using outline_detail::PointRow;

void check_outline_extent(OutlineForm form, int width, int height, int count) {
    const int limit = outline_max_extent(form);
    // count is held to the same limit as width and height; any one of them over it ends the
    // program.
    if (width > limit || height > limit || count > limit) fatal(too_large_stack_message);
}

Outline::Outline(OutlineForm form, int n, int m) : form_(form), n_(n), m_(m), stride_(static_cast<std::size_t>(n) + 1) {
    assert(n >= 0 && m >= 0);
    check_outline_extent(form, n, m, 0);
    // The extra row and column hold the -1 border. For n = 3 and m = 2 this gives 4 x 3 = 12
    // bytes, all set to 1 below so the border stays unmarked.
    const std::size_t bytes = stride_ * (static_cast<std::size_t>(m) + 1);
    try {
        work_.reset(new std::uint8_t[bytes]);
        std::fill_n(work_.get(), bytes, std::uint8_t{1});
        if (form == OutlineForm::labelled) {
            // The trailing () zero-initializes the labels.
            labels_.reset(new std::int32_t[static_cast<std::size_t>(n) * static_cast<std::size_t>(m)]());
            uniform_row_.assign(static_cast<std::size_t>(n), 0);
            // Window columns run up to 2 x1 + 2, at most 2n, here and up to x1 + 1, at most n, in
            // the plain form, hence the two widths.
            scan_ = std::make_unique<outline_detail::OutlineScan>(form, 2 * n + 3);
            doubled_ = std::make_unique<outline_detail::DoubledRows>(n);
        } else {
            scan_ = std::make_unique<outline_detail::OutlineScan>(form, n + 2);
            outside_.assign(static_cast<std::size_t>(n) + 2, 1);
        }
    } catch (const std::bad_alloc&) {
        fatal(work_memory_message);
    }
}

// Defined here, where OutlineScan and DoubledRows are complete types, as the unique_ptr members
// need.
Outline::~Outline() = default;

void Outline::set_uniform_label(std::optional<std::int32_t> label) {
    assert(form_ == OutlineForm::labelled);
    // The row is refilled only when the label changes. After a clear it keeps stale values, which
    // go unused while uniform_label_ is empty.
    if (label && (!uniform_label_ || *uniform_label_ != *label)) std::fill(uniform_row_.begin(), uniform_row_.end(), *label);
    uniform_label_ = label;
}

void Outline::outline_regions(int x0, int y0, int x1, int y1, PlainTriangleSink sink) {
    assert(form_ == OutlineForm::plain);
    assert(0 <= x0 && x0 <= x1 && x1 < n_ && 0 <= y0 && y0 <= y1 && y1 < m_);
    // Point (X, Y) is cell (X, Y). Points before, right of and below the rectangle are
    // outside whatever the grid holds there.
    const PointRow outside{outside_.data() + 1};
    outline_detail::OutlineScan& scan = *scan_;
    // Windows x0 to x1 + 1 and rows y0 to y1 + 1 are one more than the cells on each side, so the
    // right and bottom borders close every region.
    scan.begin(x0, x1 + 1, sink);
    PointRow up = outside;
    for (int y = y0; y <= y1; ++y) {
        // pack_inside reads each byte row starting one column left, at x0 - 1, which column -1 of
        // the grid makes valid when x0 is 0.
        PointRow row{work_row(y)};
        scan.scan_row(y, up, row);
        up = row;
    }
    scan.scan_row(y1 + 1, up, outside);
    scan.end();
}

void Outline::outline_regions(int x0, int y0, int x1, int y1, LabelledTriangleSink sink) {
    assert(form_ == OutlineForm::labelled);
    assert(0 <= x0 && x0 <= x1 && x1 < n_ && 0 <= y0 && y0 <= y1 && y1 < m_);
    // The scan walks the doubled grid: point rows 2 y0 to 2 y1 + 2, columns 2 x0 to 2 x1 + 2.
    outline_detail::OutlineScan& scan = *scan_;
    outline_detail::DoubledRows& doubled = *doubled_;
    // For example, x0 = 1 and x1 = 3 scan point columns 2 to 8.
    scan.begin(2 * x0, 2 * x1 + 2, sink);
    doubled.begin(x0, x1);  // row y0 - 1 has no live cell
    BitPointRow up = doubled.outside_row();
    bool above_live = false;
    for (int j = y0;; ++j) {
        const bool live = j <= y1;
        const std::int32_t* labels = !live ? nullptr : uniform_label_ ? uniform_row_.data() : label_row(j);
        // The extra pass at j = y1 + 1 loads an empty row, so its even row closes the regions that
        // end on row y1.
        const bool any = doubled.load_cells(live ? work_row(j) : nullptr, labels, uniform_label_.has_value());
        if (!any && !above_live) {
            // Point rows 2j and 2j + 1 lie wholly outside, as the row before them: none of
            // their windows has a corner.
            up = doubled.outside_row();
            // Skipped rows leave up at the outside row; a skip at j = y1 + 1 means row y1 had no
            // live cell, so nothing is left to close.
            if (!live) break;
            continue;
        }
        BitPointRow even = doubled.even_row();
        scan.scan_row(2 * j, up, even);
        if (!live) break;
        BitPointRow odd = doubled.odd_row();
        scan.scan_row(2 * j + 1, even, odd);
        // even_ and odd_ are separate buffers, so up still holds this odd row after the next
        // even_row call.
        up = odd;
        above_live = any;
    }
    scan.end();
}

}  // namespace slicemesh
