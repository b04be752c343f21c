/*
 * Packs the selected voxels of a 16-bit label stack into bit planes and reads them back as rows
 * along any axis. BitPlaneStack takes slices through add_slice, which gives a group zeroed bytes
 * as its first slice arrives and ORs each selected pixel into bit z mod 8, widening the solid box
 * as it goes. A selection that is one run of labels uses a compare, vectorised with SSE2, instead
 * of a table look-up. BitPlaneReader answers the face sweep's solid_row and solid_bit_row: z
 * planes read one bit of a group row, y planes one byte per group, and x planes go through a slab
 * that transposes eight x columns at a time so their rows become contiguous.
 */
#include "surface/bit_plane_stack.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <new>

#include "base/byte_words.h"
#if SLICEMESH_SSE2
#include <emmintrin.h>  // compiler-provided; every x86-64 has SSE2
#endif
#include "base/diagnostics.h"

namespace slicemesh {

BitPlaneStack::BitPlaneStack(StackExtent extent, std::span<const std::uint8_t> selection)
    : extent_(extent), selection_(selection), width_(static_cast<std::size_t>(extent.width)) {
    // A bad_alloc from the group table or the reader's scratch becomes the memory message before
    // any slice is read.
    try {
        groups_.resize(static_cast<std::size_t>((extent.count + 7) / 8));
        // The sweep scratch too: a memory failure must come before any output.
        reader_ = std::make_unique<BitPlaneReader>(*this);
    } catch (const std::bad_alloc&) {
        fatal(memory_message);
    }
    // Tests whether the nonzero entries form a single run: low is the first nonzero, high the end
    // of the run from there, and rest must reach the end without meeting another nonzero. With
    // entries 1..255 set, low is 1, high is 255 and rest runs to 65536, giving run_low_ 1 and
    // run_span_ 254; an all-zero selection leaves low at the end and keeps the table.
    std::size_t low = 0;
    while (low < selection.size() && selection[low] == 0) ++low;
    std::size_t high = low;
    while (high + 1 < selection.size() && selection[high + 1] != 0) ++high;
    std::size_t rest = high + 1;
    while (rest < selection.size() && selection[rest] == 0) ++rest;
    if (low < selection.size() && rest == selection.size()) {
        one_run_ = true;
        run_low_ = static_cast<std::uint16_t>(low);
        run_span_ = static_cast<std::uint16_t>(high - low);
    }
}

namespace {
// The selection of one run of labels low .. low + span.
struct RunSelected {
    std::uint16_t low;
    std::uint16_t span;
    // The 16-bit subtraction wraps values below low to large numbers, so one compare tests low <=
    // v <= low + span; with low 1 and span 254, v 0 becomes 65535 and is rejected, while v 255
    // gives 254 and is accepted.
    unsigned operator()(std::uint16_t v) const { return static_cast<std::uint16_t>(v - low) <= span; }
};
}  // namespace

template <typename Selected>
void BitPlaneStack::store_rows(int z, const SliceImage16& slice, SolidBox& box, Selected selected) {
    std::uint8_t* g = groups_[static_cast<std::size_t>(z >> 3)].get();
    // Only the overlap of slice and stack is stored; the rest of the group keeps its zero bits.
    const int rows = std::min(slice.height, extent_.height);
    const int columns = std::min(slice.width, extent_.width);
    const int bit = z & 7;
    for (int y = 0; y < rows; ++y) {
        const std::uint16_t* in = slice.row(y);
        std::uint8_t* out = g + static_cast<std::size_t>(y) * width_;
        unsigned any = 0;
        int x = 0;
#if SLICEMESH_SSE2
        // One run of labels: sixteen samples at a time, v - low <= span as a saturating
        // subtraction that leaves 0.
        if constexpr (std::is_same_v<Selected, RunSelected>) {
            const __m128i low = _mm_set1_epi16(static_cast<short>(selected.low));
            const __m128i span = _mm_set1_epi16(static_cast<short>(selected.span));
            const __m128i zero = _mm_setzero_si128(), flag = _mm_set1_epi8(static_cast<char>(1 << bit));
            for (; x + 16 <= columns; x += 16) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + 8));
                // After the wrapping subtraction of low, a saturating subtraction of span is zero
                // exactly when v - low <= span, so the compare with zero marks selected samples
                // with all ones.
                const __m128i in_a = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(a, low), span), zero);
                const __m128i in_b = _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(b, low), span), zero);
                // The signed saturating pack keeps -1 as 0xFF and 0 as 0, one mask byte per
                // sample, which the flag turns into bit z mod 8 ORed into the row.
                const __m128i chosen = _mm_packs_epi16(in_a, in_b);
                any |= static_cast<unsigned>(_mm_movemask_epi8(chosen));
                __m128i* to = reinterpret_cast<__m128i*>(out + x);
                _mm_storeu_si128(to, _mm_or_si128(_mm_loadu_si128(to), _mm_and_si128(chosen, flag)));
            }
        }
#endif
        // This loop handles the scalar tail, and the whole row when the selection is a table or
        // SSE2 is off.
        for (; x < columns; ++x) {
            unsigned s = selected(in[x]);
            any |= s;
            out[x] = static_cast<std::uint8_t>(out[x] | (s << bit));
        }
        if (any == 0) continue;
        // Since any is nonzero, both searches stop at a selected column; only the outermost
        // selected columns, this row and this slice widen the box.
        int first = 0, last = columns - 1;
        while (!selected(in[first])) ++first;
        while (!selected(in[last])) --last;
        box.widen_axis(0, first);
        box.widen_axis(0, last);
        box.widen_axis(1, y);
        box.widen_axis(2, z);
    }
}

void BitPlaneStack::add_slice(int z, const SliceImage16& slice, SolidBox& box) {
    const std::size_t bytes = width_ * static_cast<std::size_t>(extent_.height);
    std::unique_ptr<std::uint8_t[]>& g = groups_[static_cast<std::size_t>(z >> 3)];
    // The first slice of a group, or a group not yet allocated, gets freshly zeroed bytes;
    // store_rows only ORs bits in, so a group must start empty.
    if ((z & 7) == 0 || !g) {
        g.reset(new (std::nothrow) std::uint8_t[bytes]());
        // For a zero-byte group, a null pointer is not treated as a failure.
        if (!g && bytes != 0) fatal(memory_message);
    }
    if (one_run_) {
        store_rows(z, slice, box, RunSelected{run_low_, run_span_});
    } else {
        const std::uint8_t* table = selection_.data();
        // The table has 65536 entries, so any 16-bit sample indexes it.
        store_rows(z, slice, box, [table](std::uint16_t v) -> unsigned { return table[v] != 0; });
    }
}

BitPlaneReader::BitPlaneReader(const BitPlaneStack& stack) : stack_(stack) {
    const std::size_t groups = static_cast<std::size_t>(stack.group_count());
    try {
        // The slab holds eight x planes of groups × H bytes, and z_flags_ holds eight bytes per
        // group.
        slab_.resize(8 * groups * static_cast<std::size_t>(stack.extent().height));
        z_flags_.resize(8 * groups);
        const StackExtent e = stack.extent();
        // bit_row_ gets enough 64-bit words for the longest row of any plane kind: W bits for z
        // planes, H for x planes, and at least the eight z flags of every group for y planes.
        bit_row_.resize((static_cast<std::size_t>(std::max({e.width, e.height, 8 * (e.count + 7) / 8})) + 63) / 64);
    } catch (const std::bad_alloc&) {
        fatal(memory_message);
    }
}

void BitPlaneReader::load_slab(int block) {
    const StackExtent extent = stack_.extent();
    const std::size_t width = static_cast<std::size_t>(extent.width);
    const std::size_t groups = static_cast<std::size_t>(stack_.group_count());
    const std::size_t height = static_cast<std::size_t>(extent.height);
    const std::size_t plane = groups * height;  // bytes of one x plane in the slab
    slab_.resize(8 * plane);
    const int x0 = 8 * block;
    // The last block may hold fewer than eight columns: with W 20, block 2 starts at x 16 and
    // copies four.
    const int xs = std::min(8, extent.width - x0);
    for (std::size_t g = 0; g < groups; ++g) {
        const std::uint8_t* in = stack_.group(static_cast<int>(g));
        for (std::size_t y = 0; y < height; ++y) {
            const std::uint8_t* bytes = in + y * width + static_cast<std::size_t>(x0);
            // Transposes: byte [y][x0 + k] of group g lands in plane k at offset g × H + y, so for
            // a fixed x and group the y values are adjacent.
            for (int k = 0; k < xs; ++k) slab_[static_cast<std::size_t>(k) * plane + g * height + y] = bytes[k];
        }
    }
    // This is set after the copy; the readers reload only when the requested block differs.
    slab_block_ = block;
}

void BitPlaneReader::solid_row(Direction d, int p, int row, int first, int last, std::uint8_t* solid) {
    const int count = last - first + 1;
    const StackExtent extent = stack_.extent();
    const std::size_t width = static_cast<std::size_t>(extent.width);
    const std::size_t groups = static_cast<std::size_t>(stack_.group_count());
    switch (axis_of(d)) {
    case 2: {  // z plane p: row y, columns x, straight from the group
        const std::uint8_t* in = stack_.group(p >> 3) + static_cast<std::size_t>(row) * width + static_cast<std::size_t>(first);
        const int bit = p & 7;
        // Columns are x from first to last in row y of the group; bit p mod 8 is slice p.
        for (int i = 0; i < count; ++i) solid[i] = (in[i] >> bit) & 1;
        break;
    }
    case 1: {  // y plane p: row x, columns z, one byte of eight z per group
        const std::size_t at = static_cast<std::size_t>(p) * width + static_cast<std::size_t>(row);
        const int g_first = first >> 3, g_last = last >> 3;
        // Only the groups covering first..last are spread, to z_flags_ at 8 g; with first 5 and
        // last 17, groups 0 to 2 fill z_flags_[0..23] and 13 bytes are copied from index 5.
        for (int g = g_first; g <= g_last; ++g) store8(z_flags_.data() + 8 * g, spread_table.words[stack_.group(g)[at]]);
        std::memcpy(solid, z_flags_.data() + first, static_cast<std::size_t>(count));
        break;
    }
    default: {  // x plane p: row z, columns y, from the slab of p's block
        if (slab_block_ != p >> 3) load_slab(p >> 3);
        const std::size_t plane = groups * static_cast<std::size_t>(extent.height);
        // Here row is z: row >> 3 picks the group within slab plane p mod 8, first is the starting
        // y, and bit row mod 8 picks the slice.
        const std::uint8_t* in = slab_.data() + static_cast<std::size_t>(p & 7) * plane +
                                 static_cast<std::size_t>(row >> 3) * static_cast<std::size_t>(extent.height) +
                                 static_cast<std::size_t>(first);
        const int bit = row & 7;
        for (int i = 0; i < count; ++i) solid[i] = (in[i] >> bit) & 1;
        break;
    }
    }
}

namespace {

// bits[w] bit i = bit `bit` of bytes[64 w + i], for count bytes: eight at a time.
void gather_bit_row(const std::uint8_t* bytes, int count, int bit, std::uint64_t* bits) {
    constexpr std::uint64_t ones = repeat8(1);
    const int words = (count + 63) / 64;
    for (int w = 0; w < words; ++w) {
        std::uint64_t word = 0;
        for (int j = 0; j < 8; ++j) {
            const int x = 64 * w + 8 * j;
            // Whole chunks of eight bytes go through one word; a partial chunk at the end is done
            // byte by byte and ends the word. With count 70, word 1 takes bytes 64..69 as bits
            // 0..5 and leaves the rest zero.
            if (x + 8 <= count) {
                word |= gather_flags((load8(bytes + x) >> bit) & ones) << (8 * j);
            } else {
                for (int i = x; i < count; ++i) word |= std::uint64_t{(bytes[i] >> bit) & 1u} << (i - 64 * w);
                break;
            }
        }
        bits[w] = word;
    }
}

}  // namespace

const std::uint64_t* BitPlaneReader::solid_bit_row(Direction d, int p, int row) {
    const StackExtent extent = stack_.extent();
    const std::size_t width = static_cast<std::size_t>(extent.width);
    std::uint64_t* bits = bit_row_.data();
    switch (axis_of(d)) {
    case 2:  // z plane p: row y, columns x, one bit of each byte of the group's row
        // Row y of the group across all W columns, using bit p mod 8.
        gather_bit_row(stack_.group(p >> 3) + static_cast<std::size_t>(row) * width, extent.width, p & 7, bits);
        break;
    case 1: {  // y plane p: row x, columns z: each group's byte is eight z flags already
        const std::size_t at = static_cast<std::size_t>(p) * width + static_cast<std::size_t>(row);
        const int groups = stack_.group_count();
        for (int w = 0; w < (groups + 7) / 8; ++w) {
            std::uint64_t word = 0;
            // Group 8w + k fills bits 8k..8k+7 of word w; since bit j of the byte is slice 8g + j,
            // bit i of the row is z = 64 w + i. A last word with fewer than eight groups keeps its
            // high bytes zero.
            for (int k = 0; k < 8 && 8 * w + k < groups; ++k) word |= std::uint64_t{stack_.group(8 * w + k)[at]} << (8 * k);
            bits[w] = word;
        }
        break;
    }
    default: {  // x plane p: row z, columns y, from the slab of p's block
        if (slab_block_ != p >> 3) load_slab(p >> 3);
        const std::size_t plane = static_cast<std::size_t>(stack_.group_count()) * static_cast<std::size_t>(extent.height);
        const std::uint8_t* in = slab_.data() + static_cast<std::size_t>(p & 7) * plane +
                                 static_cast<std::size_t>(row >> 3) * static_cast<std::size_t>(extent.height);
        // The row covers the whole height H of this slab plane, starting at y 0.
        gather_bit_row(in, extent.height, row & 7, bits);
        break;
    }
    }
    // The same buffer is returned on every call and overwritten by the next.
    return bits;
}

}  // namespace slicemesh
