#include "surface/labelled_source.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>

#include "base/byte_words.h"
#include "base/diagnostics.h"

namespace slicemesh {

namespace {

// a[i] bit j becomes a[j] bit i (bits counted from the low end).
void transpose64_bits(std::uint64_t a[64]) {
    std::uint64_t mask = 0x00000000FFFFFFFFULL;
    for (int j = 32; j != 0; j >>= 1, mask ^= mask << j)
        for (int k = 0; k < 64; k = (k + j + 1) & ~j) {
            std::uint64_t t = ((a[k] >> j) ^ a[k | j]) & mask;
            a[k] ^= t << j;
            a[k | j] ^= t;
        }
}

// The same; a square all clear or all set (outside an object, or inside it) is its own
// transpose, and most squares of a segmented stack are one or the other.
void transpose64(std::uint64_t a[64]) {
    std::uint64_t any = 0, all = ~std::uint64_t{0};
    for (int i = 0; i < 64; ++i) {
        any |= a[i];
        all &= a[i];
    }
    if (any != 0 && all != ~std::uint64_t{0}) transpose64_bits(a);
}

// out[i] = bit first + i of the bit row, for i below count.
void expand_bits(const std::uint64_t* bits, int first, int count, std::uint8_t* out) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const unsigned b = static_cast<unsigned>(first + i), shift = b & 63;
        std::uint64_t w = bits[b >> 6] >> shift;
        if (shift > 56) w |= bits[(b >> 6) + 1] << (64 - shift);
        store8(out + i, spread_table.words[w & 0xFF]);
    }
    for (; i < count; ++i) {
        const unsigned b = static_cast<unsigned>(first + i);
        out[i] = static_cast<std::uint8_t>((bits[b >> 6] >> (b & 63)) & 1);
    }
}

}  // namespace

LabelledSource::LabelledSource(const LabelStore& store, const SolidBox& box, const LabelTable& shown,
                               const LabelValues& values)
    : store_(store), box_(box), values_(values) {
    for (std::size_t v = 0; v < 256; ++v) solid_[v] = shown[v] != 0;
    bool one = true;
    for (std::size_t v = 0; v < 256; ++v)
        if (solid_[v] && store.labels_present()[v]) {
            if (only_value_ && *only_value_ != values[v]) one = false;
            only_value_ = values[v];
        }
    if (!one) only_value_.reset();
    const StackExtent e = store.extent();
    y_words_ = (static_cast<std::size_t>(e.height) + 63) / 64;
    z_words_ = (static_cast<std::size_t>(e.count) + 63) / 64;
    if (!store.has_solid_bits()) return;
    // The turned planes' room is taken now, so that a sweep never fails half-way.
    try {
        x_block_.reserve(64 * static_cast<std::size_t>(e.count) * y_words_);
        y_plane_.reserve(static_cast<std::size_t>(e.width) * z_words_);
        for (std::vector<std::uint64_t>& side : x_sides_) side.reserve(static_cast<std::size_t>(e.count) * y_words_);
    } catch (const std::bad_alloc&) {
        fatal(work_memory_message);
    } catch (const std::length_error&) {
        fatal(work_memory_message);
    }
}

void LabelledSource::load_x_block(int block) {
    const StackExtent e = store_.extent();
    const std::size_t n = static_cast<std::size_t>(e.count);
    x_block_.assign(64 * n * y_words_, 0);
    for (std::vector<std::uint64_t>& side : x_sides_) side.assign(n * y_words_, 0);
    const std::size_t word = static_cast<std::size_t>(block);
    const bool before = block > 0, after = word + 1 < store_.bit_words();
    std::uint64_t a[64];
    for (int z = box_.min[2]; z <= box_.max[2]; ++z)
        for (int g = box_.min[1] / 64; g <= box_.max[1] / 64; ++g) {
            std::uint64_t side[2] = {0, 0};
            for (int j = 0; j < 64; ++j) {
                const int y = 64 * g + j;
                if (y >= e.height) {
                    a[j] = 0;
                    continue;
                }
                const std::uint64_t* row = store_.solid_bits(y, z);
                a[j] = row[word];
                // The neighbouring words mostly share the cache line just read.
                if (before) side[0] |= (row[word - 1] >> 63) << j;
                if (after) side[1] |= (row[word + 1] & 1) << j;
            }
            transpose64(a);
            for (std::size_t k = 0; k < 64; ++k)
                x_block_[(k * n + static_cast<std::size_t>(z)) * y_words_ + static_cast<std::size_t>(g)] = a[k];
            for (std::size_t s = 0; s < 2; ++s)
                x_sides_[s][static_cast<std::size_t>(z) * y_words_ + static_cast<std::size_t>(g)] = side[s];
        }
    x_block_index_ = block;
}

void LabelledSource::load_y_plane(int p) {
    const StackExtent e = store_.extent();
    y_plane_.assign(static_cast<std::size_t>(e.width) * z_words_, 0);
    std::uint64_t a[64];
    for (int g = box_.min[2] / 64; g <= box_.max[2] / 64; ++g)
        for (int xw = box_.min[0] / 64; xw <= box_.max[0] / 64; ++xw) {
            for (int j = 0; j < 64; ++j) {
                const int z = 64 * g + j;
                a[j] = z < e.count ? store_.solid_bits(p, z)[static_cast<std::size_t>(xw)] : 0;
            }
            transpose64(a);
            for (int k = 0; k < 64 && 64 * xw + k < e.width; ++k)
                y_plane_[static_cast<std::size_t>(64 * xw + k) * z_words_ + static_cast<std::size_t>(g)] =
                    a[static_cast<std::size_t>(k)];
        }
    y_plane_p_ = p;
}

void LabelledSource::solid_row(Direction d, int p, int row, int first, int last, std::uint8_t* solid) {
    const int count = last - first + 1;
    const int axis = axis_of(d);
    if (!store_.has_solid_bits()) {
        // Narrow stacks: straight from the labels.
        for (int i = 0; i < count; ++i) {
            const int col = first + i;
            solid[i] = solid_[axis == 0 ? store_.label(p, col, row) : axis == 1 ? store_.label(row, p, col)
                                                                                  : store_.label(col, row, p)];
        }
        return;
    }
    expand_bits(solid_bit_row(d, p, row), first, count, solid);
}

const std::uint64_t* LabelledSource::solid_bit_row(Direction d, int p, int row) {
    switch (axis_of(d)) {
    case 2:  // z plane p: row y, columns x
        return store_.solid_bits(row, p);
    case 1:  // y plane p: row x, columns z
        if (y_plane_p_ != p) load_y_plane(p);
        return y_plane_.data() + static_cast<std::size_t>(row) * z_words_;
    default:  // x plane p: row z, columns y
        if (x_block_index_ != p / 64) load_x_block(p / 64);
        return x_block_.data() +
               (static_cast<std::size_t>(p % 64) * static_cast<std::size_t>(store_.extent().count) +
                static_cast<std::size_t>(row)) *
                   y_words_;
    }
}

const std::uint64_t* LabelledSource::lone_bit_row(Direction d, int p, int row) {
    // The piece's first plane is the next one in sweep order: planes rise in a minus
    // direction and fall in a plus one.
    const int first = is_plus(d) ? p - 1 : p + 1;
    if (axis_of(d) != 0 || !store_.has_solid_bits() || first / 64 == p / 64 || x_block_index_ == p / 64)
        return solid_bit_row(d, p, row);
    if (x_block_index_ != first / 64) load_x_block(first / 64);
    return x_sides_[is_plus(d) ? 1 : 0].data() + static_cast<std::size_t>(row) * y_words_;
}

void LabelledSource::label_faces(Direction d, int p, int row, int first, int last, const std::uint8_t* cells) {
    // An outline told the one value of all faces reads no labels.
    if (outline_->has_uniform_label()) return;
    std::int32_t* labels = outline_->label_row(row);
    if (only_value_) {
        // The outline reads the labels of face cells only, so the whole span can take it.
        std::fill(labels + first, labels + last + 1, *only_value_);
        return;
    }
    const int axis = axis_of(d);
    auto label_one = [&](int col) {
        std::uint8_t v = axis == 0 ? store_.label(p, col, row) : axis == 1 ? store_.label(row, p, col) : store_.label(col, row, p);
        labels[col] = values_[v];
    };
    int col = first;
    // Faces are sparse: eight cells at a time, visiting only the zero ones.
    for (; col + 8 <= last + 1; col += 8)
        for (std::uint64_t zeros = zero_bytes(load8(cells + col)); zeros != 0; zeros &= zeros - 1)
            label_one(col + (std::countr_zero(zeros) >> 3));
    for (; col <= last; ++col)
        if (cells[col] == 0) label_one(col);
}

}  // namespace slicemesh
