#include "outline/outline_scan.h"

#include <bit>
#include <cstring>

#include "base/byte_words.h"
#if SLICEMESH_SSE2
#include <emmintrin.h>  // compiler-provided; every x86-64 has SSE2
#endif

namespace slicemesh::outline_detail {

namespace {

// Bit i set when p[i] is 0, for i = 0..7: the low bit of each byte of the zero-byte
// mask, gathered into one byte.
std::uint64_t inside_mask8(const std::uint8_t* p) {
    return gather_flags(zero_bytes(load8(p)) >> 7);
}

// Bit i set when p[i] is 0, for i = 0..63.
std::uint64_t inside_mask64(const std::uint8_t* p) {
#if SLICEMESH_SSE2
    const __m128i zero = _mm_setzero_si128();
    std::uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        mask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)))) << (16 * i);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (int i = 0; i < 8; ++i) mask |= inside_mask8(p + 8 * i) << (8 * i);
    return mask;
#endif
}

}  // namespace

OutlineScan::OutlineScan(OutlineForm form, int columns) : labelled_(form == OutlineForm::labelled) {
    open_.assign(static_cast<std::size_t>(columns), no_node);
    anchor_.assign(static_cast<std::size_t>(columns), no_node);
    up_bits_.assign(static_cast<std::size_t>(columns / 64 + 3), 0);
    current_bits_.assign(static_cast<std::size_t>(columns / 64 + 3), 0);
}

void OutlineScan::start(int x_first, int x_last) {
    // Fresh tables for every call: nothing may leak from one rectangle into the next.
    std::fill(open_.begin() + x_first, open_.begin() + x_last + 1, no_node);
    std::fill(anchor_.begin() + x_first, anchor_.begin() + x_last + 1, no_node);
    x_first_ = x_first;
    x_last_ = x_last;
    packed_row_ = nullptr;
    current_anchor_ = x_first;
    run_ = no_node;
    nodes_.clear();
}

void OutlineScan::begin(int x_first, int x_last, PlainTriangleSink sink) {
    start(x_first, x_last);
    plain_sink_ = sink;
}

void OutlineScan::begin(int x_first, int x_last, LabelledTriangleSink sink) {
    start(x_first, x_last);
    labelled_sink_ = sink;
}

void zero_bits(const std::uint8_t* bytes, int count, std::uint64_t* bits) {
    std::size_t word = 0;
    for (; 64 * static_cast<int>(word) + 64 <= count; ++word) bits[word] = inside_mask64(bytes + 64 * word);
    std::uint64_t tail = 0;
    int k = 64 * static_cast<int>(word);
    for (; k + 8 <= count; k += 8) tail |= inside_mask8(bytes + k) << (k & 63);
    for (; k < count; ++k) tail |= static_cast<std::uint64_t>(bytes[k] == 0) << (k & 63);
    bits[word] = tail;
}

void OutlineScan::pack_inside(const std::uint8_t* outside, std::vector<std::uint64_t>& bits) const {
    // Bit k stands for point column x_first_ - 1 + k, k = 0 .. windows; the first and
    // the last lie outside the rectangle and stay 0.
    const int windows = x_last_ - x_first_ + 1;
    zero_bits(outside + x_first_ - 1, windows, bits.data());
    bits[static_cast<std::size_t>(windows / 64 + 1)] = 0;
    bits[0] &= ~std::uint64_t{1};
}

void OutlineScan::scan_row(int y, PointRow up, PointRow current) {
    // Rows come in order, so the upper row's flags are usually the previous current row's.
    if (up.outside != packed_row_) pack_inside(up.outside, up_bits_);
    pack_inside(current.outside, current_bits_);
    packed_row_ = current.outside;
    scan_bits(y, up_bits_.data(), current_bits_.data(), nullptr, nullptr);
    std::swap(up_bits_, current_bits_);
}

void OutlineScan::scan_row(int y, BitPointRow up, BitPointRow current) {
    scan_bits(y, up.inside, current.inside, up.labels, current.labels);
}

void OutlineScan::scan_bits(int y, const std::uint64_t* up, const std::uint64_t* current, const std::int32_t* up_labels,
                            const std::int32_t* current_labels) {
    // Only windows where a row changes between inside and outside have a corner. Of those,
    // a run's right side (case 12) does nothing, and its left side (case 3) only makes it
    // the run being scanned: the run of the lower row that a window lies in starts at the
    // last window before it whose lower left point is outside and lower right inside, so
    // that column is found from the bits for the windows that need it. The windows that
    // do something are found 64 at a time.
    const int windows = x_last_ - x_first_ + 1;
    for (int i = 0; i <= windows >> 6; ++i) {
        const std::size_t w = static_cast<std::size_t>(i);
        const std::uint64_t ul = up[w], ll = current[w];
        const std::uint64_t ur = ul >> 1 | up[w + 1] << 63;
        const std::uint64_t lr = ll >> 1 | current[w + 1] << 63;
        const int left = windows - 64 * i;  // windows j = 64 i + b exist for b < left
        const std::uint64_t exist = left < 64 ? (std::uint64_t{1} << left) - 1 : ~std::uint64_t{0};
        const std::uint64_t starts = ~ll & lr & exist;
        const std::uint64_t sides = (~ul & ~ll & ur & lr) | (ul & ll & ~ur & ~lr);
        std::uint64_t corners = ((ul ^ ur) | (ll ^ lr)) & ~sides & exist;
        while (corners != 0) {
            const int b = std::countr_zero(corners);
            corners &= corners - 1;
            const std::uint64_t before = starts & (~std::uint64_t{0} >> (63 - b));  // starts at windows up to b
            if (before != 0) current_anchor_ = x_first_ + 64 * i + 63 - std::countl_zero(before);
            const int c = static_cast<int>((ul >> b & 1) << 3 | (ll >> b & 1) << 2 | (ur >> b & 1) << 1 | (lr >> b & 1));
            window(c, x_first_ + 64 * i + b, y, up_labels, current_labels);
        }
        if (starts != 0) current_anchor_ = x_first_ + 64 * i + 63 - std::countl_zero(starts);
    }
}

void OutlineScan::window(int c, int x, int y, const std::int32_t* up_labels, const std::int32_t* current_labels) {
    // The label of an inside point, that of its cell; the plain form has none. It goes
    // through the cell value 2 x label + 1, wrapping, as the regions were told apart by
    // that value.
    auto label = [](const std::int32_t* labels, int column) {
        return labels == nullptr
                   ? 0
                   : static_cast<std::int32_t>(static_cast<std::uint32_t>(labels[column >> 1]) * 2u + 1u) >> 1;
    };
    const std::int32_t* up = up_labels;
    const std::int32_t* current = current_labels;
    switch (c) {
    case 1: case1(x, y); break;
    case 2: run_ = case2(x, y, label(up, x)); break;
    case 4: case4(x, y, run_); break;
    case 7: case7(x, y, label(current, x)); break;
    case 8: case8(x, y, label(up, x - 1)); break;
    case 11: case11(x, y); break;
    case 13: case13(x, y, label(current, x - 1)); break;
    case 14: case14(x, y); break;
    case 9:  // two regions touching at a corner: one closes, the other starts
        case8(x, y, label(up, x - 1));
        case1(x, y);
        break;
    case 6: {  // two regions touching at the other corner
        NodeRef before = run_;
        NodeRef started = case2(x, y, label(up, x));
        case4(x, y, before);
        run_ = started;
        break;
    }
    default: break;  // 0, 5, 10, 15: no corner; 3 and 12: a run's sides, see scan_bits
    }
}

// The "+ 1" coordinates of new nodes are placeholders that later windows correct when
// the edge reaches its end.

void OutlineScan::case1(int x, int y) {
    run_ = nodes_.make(x + 1, y);
    NodeRef corner = nodes_.make(x, y, run_);
    open_[x] = nodes_.make(x, y + 1, corner);
    current_anchor_ = x;
}

NodeRef OutlineScan::case2(int x, int y, std::int32_t label) {
    nodes_[open_[x]].y = static_cast<std::uint16_t>(y);
    NodeRef z = anchor_[x];
    if (coincides(z)) {
        NodeRef corner = nodes_.make(x, y, nodes_[z].link);
        NodeRef run = nodes_.make(x + 1, y, corner);
        NodeRef tail = nodes_.make(x, y);
        nodes_[z].link = tail;
        close(open_[x], label);
        return run;
    }
    return nodes_.make(x + 1, y, open_[x]);
}

void OutlineScan::case4(int x, int y, NodeRef run) {
    nodes_[run].x = static_cast<std::uint16_t>(x);
    open_[x] = nodes_.make(x, y + 1);
    nodes_[run].link = open_[x];
    anchor_[current_anchor_] = run;
}

void OutlineScan::case7(int x, int y, std::int32_t label) {
    nodes_[run_].x = static_cast<std::uint16_t>(x);
    nodes_[open_[x]].y = static_cast<std::uint16_t>(y);
    NodeRef z = anchor_[x];
    if (coincides(z)) {
        NodeRef corner = nodes_.make(x, y, nodes_[z].link);
        nodes_[run_].link = corner;
        NodeRef tail = nodes_.make(x, y);
        nodes_[z].link = tail;
        close(open_[x], label);
    } else {
        nodes_[run_].link = open_[x];
    }
    anchor_[current_anchor_] = run_;
}

void OutlineScan::case8(int x, int y, std::int32_t label) {
    nodes_[open_[x]].y = static_cast<std::uint16_t>(y);
    nodes_[run_].x = static_cast<std::uint16_t>(x);
    close(run_, label);
}

void OutlineScan::case11(int x, int y) {
    nodes_[run_].x = static_cast<std::uint16_t>(x);
    open_[x] = nodes_.make(x, y + 1, run_);
    current_anchor_ = x;
    anchor_[x] = run_;
}

void OutlineScan::case13(int x, int y, std::int32_t label) {
    nodes_[open_[x]].y = static_cast<std::uint16_t>(y);
    NodeRef z = anchor_[current_anchor_];
    if (coincides(z)) {
        NodeRef head = nodes_.make(x, y, nodes_[z].link);
        close(head, label);
        run_ = nodes_.make(x + 1, y);
        NodeRef corner = nodes_.make(x, y, run_);
        nodes_[z].link = corner;
    } else {
        run_ = nodes_.make(x + 1, y);
        nodes_[open_[x]].link = run_;
    }
}

void OutlineScan::case14(int x, int y) {
    NodeRef z = anchor_[current_anchor_];
    NodeRef w = nodes_[z].link;
    if (coincides(z)) {
        NodeRef corner = nodes_.make(x, y, w);
        run_ = nodes_.make(x + 1, y, corner);
    } else {
        NodeRef copy = nodes_.make(nodes_[z].x, nodes_[z].y, w);
        NodeRef corner = nodes_.make(x, y, copy);
        run_ = nodes_.make(x + 1, y, corner);
    }
    open_[x] = nodes_.make(x, y + 1);
    NodeRef corner = nodes_.make(x, y, open_[x]);
    nodes_[z].link = corner;
    anchor_[current_anchor_] = corner;
}

}  // namespace slicemesh::outline_detail
