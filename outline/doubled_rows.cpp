#include "outline/doubled_rows.h"

#include <algorithm>
#include <array>

#include "base/byte_words.h"
#if SLICEMESH_SSE2
#include <emmintrin.h>  // compiler-provided; every x86-64 has SSE2
#endif

namespace slicemesh::outline_detail {

namespace {

// True when some work[k], x0 <= k <= x1, is 0 (a face).
bool any_zero(const std::uint8_t* work, int x0, int x1) {
    int k = x0;
    for (; k + 8 <= x1 + 1; k += 8)
        if (zero_bytes(load8(work + k)) != 0) return true;
    for (; k <= x1; ++k)
        if (work[k] == 0) return true;
    return false;
}

}  // namespace

DoubledRows::DoubledRows(int n) {
    const std::size_t cells = static_cast<std::size_t>(n) + 2;
    const std::size_t points = 2 * static_cast<std::size_t>(n) + 3;
    for (int i = 0; i < 2; ++i) {
        cells_[i].assign(cells, 0);
        values_[i].assign(points, 0);
        outsides_[i].assign(points, 1);
    }
    outside_.assign(points, 1);
    zeros_.assign(points, 0);
}

bool DoubledRows::load_cells(const std::uint8_t* work, const std::int32_t* labels, int x0, int x1) {
    current_ ^= 1;
    std::int32_t* cell = cells_[current_].data() + 1;
    std::array<int, 2>& zeros = zeros_from_[current_];
    if (work == nullptr || !any_zero(work, x0, x1)) {
        // Many rows of a face box have no face: a buffer still clear over the range is kept.
        if (zeros[0] > x0 - 1 || zeros[1] < x1) {
            std::fill(cell + x0 - 1, cell + x1 + 1, 0);
            zeros = {x0 - 1, x1};
        }
        return false;
    }
    zeros = {0, -1};
    cell[x0 - 1] = 0;  // the rectangle's left neighbour is never live
    bool any = false;
    auto load_one = [&](int k) {
        // Unsigned arithmetic: a label outside the allowed range wraps instead of overflowing.
        cell[k] = work[k] == 0 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(labels[k]) * 2u + 1u) : 0;
        any = any || work[k] == 0;
    };
    int k = x0;
    // Live cells are sparse in a face plane: eight cells without one are cleared at once.
    for (; k + 8 <= x1 + 1; k += 8) {
        if (zero_bytes(load8(work + k)) == 0) {
            std::fill(cell + k, cell + k + 8, 0);
            continue;
        }
#if SLICEMESH_SSE2
        // Eight cells at once: 2 label + 1 (wrapping) where the work byte is 0, else 0.
        const __m128i live = _mm_cmpeq_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(work + k)),
                                            _mm_setzero_si128());
        const __m128i live16 = _mm_unpacklo_epi8(live, live);
        const __m128i one = _mm_set1_epi32(1);
        for (int half = 0; half < 2; ++half) {
            const __m128i mask = half == 0 ? _mm_unpacklo_epi16(live16, live16) : _mm_unpackhi_epi16(live16, live16);
            const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(labels + k + 4 * half));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(cell + k + 4 * half),
                             _mm_and_si128(_mm_add_epi32(_mm_slli_epi32(l, 1), one), mask));
        }
        any = true;
#else
        for (int i = k; i < k + 8; ++i) load_one(i);
#endif
    }
    for (; k <= x1; ++k) load_one(k);
    return any;
}

namespace {

// True when the eight cells from k on are all not live, which leaves their sixteen points
// of either doubled row outside.
bool none_live(const std::int32_t* cell, int k) {
    std::int32_t any = 0;
    for (int i = 0; i < 8; ++i) any |= cell[k + i];
    return any == 0;
}

#if SLICEMESH_SSE2
// Points 2k .. 2k + 7 from the pairs (first, second) of four cells k .. k + 3, and their
// outside flags.
void store_point_pairs(__m128i first, __m128i second, std::int32_t* value, std::uint8_t* outside, int k) {
    const __m128i lo = _mm_unpacklo_epi32(first, second), hi = _mm_unpackhi_epi32(first, second);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(value + 2 * k), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(value + 2 * k + 4), hi);
    const __m128i zero = _mm_setzero_si128();
    const __m128i flags = _mm_packs_epi32(_mm_cmpeq_epi32(lo, zero), _mm_cmpeq_epi32(hi, zero));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(outside + 2 * k),
                     _mm_and_si128(_mm_packs_epi16(flags, flags), _mm_set1_epi8(1)));
}

__m128i cells_at(const std::int32_t* cell, int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell + k)); }
#endif

// Fills the points 2 x0 to 2 x1 + 1 of a doubled row: point_pair(k) sets points 2k and
// 2k + 1 from the cells, point_quad(k) those of cells k .. k + 3 at once; a group of
// eight cells without a live one is outside at once.
template <typename PointPair, typename PointQuad>
void point_pairs(const std::int32_t* cell, int x0, int x1, std::int32_t* value, std::uint8_t* outside,
                 PointPair& point_pair, [[maybe_unused]] PointQuad& point_quad) {
    int k = x0;
    for (; k + 8 <= x1 + 1; k += 8) {
        if (none_live(cell, k)) {
            std::fill(value + 2 * k, value + 2 * k + 16, 0);
            std::fill(outside + 2 * k, outside + 2 * k + 16, std::uint8_t{1});
        } else {
#if SLICEMESH_SSE2
            point_quad(k);
            point_quad(k + 4);
#else
            for (int i = k; i < k + 8; ++i) point_pair(i);
#endif
        }
    }
    for (; k <= x1; ++k) point_pair(k);
}

}  // namespace

PointRow DoubledRows::even_row(int x0, int x1) {
    const std::int32_t* above = cells_[current_ ^ 1].data() + 1;
    const std::int32_t* cell = cells_[current_].data() + 1;
    std::int32_t* value = values_[0].data() + 1;
    std::uint8_t* outside = outsides_[0].data() + 1;
    auto point_pair = [&](int k) {
        std::int32_t c = cell[k];
        std::int32_t corner = above[k - 1] == c && above[k] == c && cell[k - 1] == c ? c : 0;
        std::int32_t edge = above[k] == c ? c : 0;
        value[2 * k] = corner;
        value[2 * k + 1] = edge;
        outside[2 * k] = corner == 0;
        outside[2 * k + 1] = edge == 0;
    };
    auto point_quad = [&]([[maybe_unused]] int k) {
#if SLICEMESH_SSE2
        const __m128i c = cells_at(cell, k);
        const __m128i up = _mm_cmpeq_epi32(cells_at(above, k), c);
        const __m128i corner = _mm_and_si128(
            _mm_and_si128(up, _mm_and_si128(_mm_cmpeq_epi32(cells_at(above, k - 1), c),
                                            _mm_cmpeq_epi32(cells_at(cell, k - 1), c))),
            c);
        store_point_pairs(corner, _mm_and_si128(up, c), value, outside, k);
#endif
    };
    point_pairs(cell, x0, x1, value, outside, point_pair, point_quad);
    return {outside, value};
}

PointRow DoubledRows::odd_row(int x0, int x1) {
    const std::int32_t* cell = cells_[current_].data() + 1;
    std::int32_t* value = values_[1].data() + 1;
    std::uint8_t* outside = outsides_[1].data() + 1;
    auto point_pair = [&](int k) {
        std::int32_t c = cell[k];
        std::int32_t edge = cell[k - 1] == c ? c : 0;
        value[2 * k] = edge;
        value[2 * k + 1] = c;
        outside[2 * k] = edge == 0;
        outside[2 * k + 1] = c == 0;
    };
    auto point_quad = [&]([[maybe_unused]] int k) {
#if SLICEMESH_SSE2
        const __m128i c = cells_at(cell, k);
        store_point_pairs(_mm_and_si128(_mm_cmpeq_epi32(cells_at(cell, k - 1), c), c), c, value, outside, k);
#endif
    };
    point_pairs(cell, x0, x1, value, outside, point_pair, point_quad);
    return {outside, value};
}

}  // namespace slicemesh::outline_detail
