/*
 * Stores a stack of 8-bit labels slice by slice in a row-run form and derives, for a shown-label
 * table, per-slice solid bit rows, the box of solid voxels and the set of labels that occur.
 * Loading reads and packs slices on worker threads; pack is const and writes only the PackedSlice
 * it returns, and add appends the results in slice order while widening the box and merging
 * presence. A second constructor shares another store's packed slices and recomputes bits and box
 * for a different shown table. unpack_row expands one packed row back to bytes. Every memory
 * failure goes to fatal with the store's message.
 */
#include "surface/label_store.h"

#include <algorithm>
#include <bit>
#include <new>
#include <stdexcept>

#include "outline/outline.h"
#include "base/byte_words.h"
#if SLICEMESH_SSE2
#include <emmintrin.h>  // compiler-provided; every x86-64 has SSE2
#endif
#include "base/diagnostics.h"
#include "base/ordered_tasks.h"
#include "base/thread_count.h"

namespace slicemesh {

namespace {

// A slice on a grid of width x height labels, row 0 first: the slice's own samples when
// it has exactly that size, else a copy in padded, with 0 on the right and on the upper
// side. Throws std::bad_alloc.
const std::uint8_t* fit_slice(const SliceImage8& slice, int width, int height, std::vector<std::uint8_t>& padded) {
    const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
    // The fast path hands back the slice's own samples without copying, and the size check keeps a
    // samples vector that disagrees with the stated extent off that path.
    if (slice.width == width && slice.height == height && slice.samples.size() == w * h) return slice.samples.data();
    padded.assign(w * h, 0);
    // Negative slice sizes clamp to 0; a 100 x 80 slice on a 128 x 64 grid copies 100 columns of
    // rows 0..63 and leaves columns 100..127 zero.
    const std::size_t copy_w = std::min(w, static_cast<std::size_t>(std::max(slice.width, 0)));
    const std::size_t copy_h = std::min(h, static_cast<std::size_t>(std::max(slice.height, 0)));
    for (std::size_t y = 0; y < copy_h; ++y) std::copy_n(slice.row(static_cast<int>(y)), copy_w, padded.data() + y * w);
    return padded.data();
}

// Calls change(x) for every x in 1..width-1 where the label differs from the one before,
// eight labels at a time: segmented rows are long runs, so most words have no change.
template <typename Change>
void for_each_change(const std::uint8_t* in, std::size_t width, Change change) {
    std::size_t x = 1;
#if SLICEMESH_SSE2
    // Each step compares 16 labels with the 16 one to the left; movemask sets a bit per equal
    // byte, so the inverted low 16 bits mark changes. Reading in + x - 1 is why x starts at 1.
    for (; x + 16 <= width; x += 16) {
        const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x - 1));
        unsigned changed = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(now, before))) & 0xFFFFu;
        for (; changed != 0; changed &= changed - 1) change(x + static_cast<std::size_t>(std::countr_zero(changed)));
    }
#endif
    for (; x + 8 <= width; x += 8) {
        // The result carries one flag per byte lane, so the bit index shifted right by 3 is the
        // label's offset within the eight.
        const std::uint64_t changed = ~zero_bytes(load8(in + x) ^ load8(in + x - 1)) & repeat8(0x80);
        for (std::uint64_t c = changed; c != 0; c &= c - 1) change(x + (static_cast<std::size_t>(std::countr_zero(c)) >> 3));
    }
    // The tail covers the last labels that do not fill a word; a row of width 1 reports no change.
    for (; x < width; ++x)
        if (in[x] != in[x - 1]) change(x);
}

// Row-run coding of one slice's labels (see PackedRows). Throws std::bad_alloc.
PackedRows pack_rows(const std::uint8_t* labels, std::size_t width, std::size_t height) {
    PackedRows p;
    p.label_at.resize(height + 1);
    p.end_at.resize(height + 1);
    // First the room: a row keeps its runs only when they take less than its labels. The
    // run counts wait in end_at until the offsets replace them.
    std::size_t label_count = 0, end_count = 0;
    for (std::size_t y = 0; y < height; ++y) {
        // A row with n changes has n + 1 runs, hence the start at 1.
        std::uint32_t k = 1;
        for_each_change(labels + y * width, width, [&k](std::size_t) { ++k; });
        // A run costs a label byte and a 16-bit end, three bytes in all. A 100-wide row with 33
        // runs keeps them (99 < 100); with 34 runs (102 bytes) it stores its 100 raw labels.
        const bool runs = 3 * static_cast<std::size_t>(k) < width;
        // For now 0 marks a raw row and k the run count; the second pass replaces both with
        // offsets.
        p.end_at[y] = runs ? k : 0;
        label_count += runs ? k : width;
        end_count += runs ? k : 0;
    }
    p.labels.resize(label_count);
    p.ends.resize(end_count);
    std::uint32_t at_label = 0, at_end = 0;
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint8_t* in = labels + y * width;
        const bool runs = p.end_at[y] != 0;
        p.label_at[y] = at_label;
        // A raw row adds no ends, so end_at[y] equals end_at[y + 1], which is how unpack_row and
        // mark_row recognise it.
        p.end_at[y] = at_end;
        if (!runs) {
            std::copy_n(in, width, p.labels.data() + at_label);
            at_label += static_cast<std::uint32_t>(width);
            continue;
        }
        // Both vectors were sized in the first pass, so these pointers stay valid while the runs
        // are written.
        std::uint8_t* out_labels = p.labels.data();
        std::uint16_t* out_ends = p.ends.data();
        for_each_change(in, width, [&](std::size_t x) {
            // A change at x closes the run before it: that run's label is in[x - 1] and its end is
            // x.
            out_labels[at_label++] = in[x - 1];
            out_ends[at_end++] = static_cast<std::uint16_t>(x);
        });
        // The last run always ends at width, so the runs of a row cover 0..width-1 with no gap.
        out_labels[at_label++] = in[width - 1];
        out_ends[at_end++] = static_cast<std::uint16_t>(width);
    }
    // The entries at index height let every row y read its range as [at[y], at[y + 1]).
    p.label_at[height] = at_label;
    p.end_at[height] = at_end;
    return p;
}

// Sets bits x0 .. x1 - 1 of a bit row.
void set_bits(std::uint64_t* bits, std::size_t x0, std::size_t x1) {
    while (x0 < x1) {
        // Each step fills from x0 to the end of its word or to x1. Setting bits 60..69 sets 4 bits
        // of word 0, then 6 of word 1. The n == 64 case exists because shifting a 64-bit 1 by 64
        // is undefined.
        const std::size_t shift = x0 & 63, n = std::min<std::size_t>(64 - shift, x1 - x0);
        bits[x0 >> 6] |= (n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1) << shift;
        x0 += n;
    }
}

std::array<std::uint8_t, 256> solid_flags(const LabelTable& shown) {
    std::array<std::uint8_t, 256> solid;
    for (std::size_t v = 0; v < 256; ++v) solid[v] = shown[v] != 0;
    return solid;
}

}  // namespace

LabelStore::LabelStore(StackExtent extent, std::string_view memory_error)
    : extent_(extent),
      width_(static_cast<std::size_t>(extent.width)),
      memory_error_(memory_error),
      bit_words_(extent.width >= 64 ? (static_cast<std::size_t>(extent.width) + 63) / 64 : 0) {
    try {
        slices_ = std::make_shared<Slices>();
        // Reserving for every slice up front makes a memory failure show before any slice is read.
        slices_->reserve(static_cast<std::size_t>(extent.count));
        if (bit_words_ != 0) bits_.reserve(static_cast<std::size_t>(extent.count));
    } catch (const std::exception&) {
        fatal(memory_error_);
    }
}

LabelStore::LabelStore(const LabelStore& labels, const LabelTable& shown, SolidBox& box,
                       std::array<bool, 256>* present)
    : extent_(labels.extent_),
      width_(labels.width_),
      memory_error_(labels.memory_error_),
      slices_(labels.slices_),
      bit_words_(labels.bit_words_),
      present_(labels.present_) {
    // The slices are shared, but solid flags, bit rows and the box come from the new shown table;
    // box and present are widened here, not reset.
    const std::array<std::uint8_t, 256> solid = solid_flags(shown);
    const std::size_t h = static_cast<std::size_t>(extent_.height);
    try {
        bits_.reserve(bit_words_ != 0 ? slices_->size() : 0);
    } catch (const std::exception&) {
        fatal(memory_error_);
    }
    for (int z = 0; z < slice_count(); ++z) {
        try {
            if (bit_words_ != 0) bits_.emplace_back(h * bit_words_, 0);
        } catch (const std::exception&) {
            fatal(memory_error_);
        }
        for (int y = 0; y < extent_.height; ++y) {
            std::uint64_t* bits = bit_words_ != 0 ? bits_.back().data() + static_cast<std::size_t>(y) * bit_words_ : nullptr;
            mark_row((*slices_)[static_cast<std::size_t>(z)], y, z, solid, bits, box, present);
        }
    }
}

// out must hold width_ labels.
void LabelStore::unpack_row(int y, int z, std::uint8_t* out) const {
    const PackedRows& s = (*slices_)[static_cast<std::size_t>(z)];
    const std::size_t row = static_cast<std::size_t>(y);
    const std::uint8_t* labels = s.labels.data() + s.label_at[row];
    const std::uint32_t first = s.end_at[row], last = s.end_at[row + 1];
    // Equal run offsets mean a raw row of width_ labels.
    if (first == last) {
        std::copy_n(labels, width_, out);
        return;
    }
    std::size_t x = 0;
    // Each run fills from the previous end to its own end, so the runs together cover the whole
    // row.
    for (std::uint32_t r = first; r < last; ++r, ++labels) {
        const std::size_t end = s.ends[r];
        std::fill(out + x, out + end, *labels);
        x = end;
    }
}

PackedSlice LabelStore::pack(const SliceImage8& slice, int z, const LabelTable& shown) const {
    const std::size_t h = static_cast<std::size_t>(extent_.height);
    // The slice's box starts empty over the whole extent and grows only with this slice's solid
    // voxels.
    PackedSlice packed{{}, {}, SolidBox(extent_), {}};
    try {
        std::vector<std::uint8_t> padded;
        packed.rows = pack_rows(fit_slice(slice, extent_.width, extent_.height, padded), width_, h);
        if (bit_words_ != 0) packed.bits.assign(h * bit_words_, 0);
        const std::array<std::uint8_t, 256> solid = solid_flags(shown);
        for (std::size_t y = 0; y < h; ++y)
            mark_row(packed.rows, static_cast<int>(y), z, solid,
                     bit_words_ != 0 ? packed.bits.data() + y * bit_words_ : nullptr, packed.box,
                     &packed.present);
    } catch (const std::bad_alloc&) {
        fatal(memory_error_);
    } catch (const std::length_error&) {
        fatal(memory_error_);
    }
    return packed;
}

// Slices must arrive in z order, since a slice's index in slices_ and bits_ is its z.
void LabelStore::add(PackedSlice slice, SolidBox& box, std::array<bool, 256>* present) {
    try {
        slices_->push_back(std::move(slice.rows));
        if (bit_words_ != 0) bits_.push_back(std::move(slice.bits));
    } catch (const std::bad_alloc&) {
        fatal(memory_error_);
    }
    // Widening with an empty slice box changes nothing, so a slice with no solid voxel leaves box
    // as it was.
    box.widen(slice.box);
    for (std::size_t v = 0; v < 256; ++v) {
        present_[v] = present_[v] || slice.present[v];
        if (present) (*present)[v] = (*present)[v] || slice.present[v];
    }
}

void LabelStore::mark_row(const PackedRows& rows, int y, int z, const std::array<std::uint8_t, 256>& solid,
                          std::uint64_t* bits, SolidBox& box, std::array<bool, 256>* present) const {
    const std::size_t row = static_cast<std::size_t>(y);
    const std::uint8_t* labels = rows.labels.data() + rows.label_at[row];
    const std::uint32_t first_run = rows.end_at[row], last_run = rows.end_at[row + 1];
    if (first_run == last_run) {
        mark_labels(labels, y, z, solid, bits, box, present);
        return;
    }
    // Run by run: a row of a segmented slice has a handful.
    int first = -1, last = -1;
    std::size_t x = 0;
    // A solid run sets its bits and stretches the row's x range from the start of the first solid
    // run to the last label of the last one.
    for (std::uint32_t r = first_run; r < last_run; ++r, ++labels) {
        const std::size_t end = rows.ends[r];
        if (present) (*present)[*labels] = true;
        if (solid[*labels]) {
            if (bits) set_bits(bits, x, end);
            if (first < 0) first = static_cast<int>(x);
            last = static_cast<int>(end) - 1;
        }
        x = end;
    }
    // A row with no solid label leaves the box unchanged, y and z included.
    if (first < 0) return;
    box.widen_axis(0, first);
    box.widen_axis(0, last);
    box.widen_axis(1, y);
    box.widen_axis(2, z);
}

void LabelStore::mark_labels(const std::uint8_t* in, int y, int z, const std::array<std::uint8_t, 256>& solid,
                             std::uint64_t* bits, SolidBox& box, std::array<bool, 256>* present) const {
    const std::size_t w = width_;
    if (present) {
        // Labels are marked in a local table first, then merged in one pass of 256.
        std::array<std::uint8_t, 256> seen{};
        for (std::size_t x = 0; x < w; ++x) seen[in[x]] = 1;
        for (std::size_t v = 0; v < 256; ++v) (*present)[v] = (*present)[v] || seen[v];
    }
    int first = -1, last = -1;
    if (bits != nullptr) {
        for (std::size_t g = 0; g < bit_words_; ++g) {
            // end clamps the last word to width_, so its unused high bits stay 0.
            const std::size_t end = std::min(w, 64 * g + 64);
            std::uint64_t word = 0;
            std::size_t x = 64 * g;
            // Eight flags at a time.
            for (; x + 8 <= end; x += 8) {
                std::uint64_t flags = 0;
                // Each of the eight bytes holds 0 or 1; gather_flags makes bits of them, which go
                // in at bit x & 63.
                for (std::size_t i = 0; i < 8; ++i) flags |= std::uint64_t{solid[in[x + i]]} << (8 * i);
                word |= gather_flags(flags) << (x & 63);
            }
            for (; x < end; ++x) word |= std::uint64_t{solid[in[x]]} << (x & 63);
            bits[g] = word;
            if (word == 0) continue;
            // The first and last set bits give the solid range: bits 3..10 of word 1 give first 67
            // and last 74.
            if (first < 0) first = static_cast<int>(64 * g) + std::countr_zero(word);
            last = static_cast<int>(64 * g) + 63 - std::countl_zero(word);
        }
    } else {
        for (std::size_t x = 0; x < w; ++x)
            if (solid[in[x]]) {
                if (first < 0) first = static_cast<int>(x);
                last = static_cast<int>(x);
            }
    }
    if (first < 0) return;
    box.widen_axis(0, first);
    box.widen_axis(0, last);
    box.widen_axis(1, y);
    box.widen_axis(2, z);
}

LoadedStack load_label_store(const SliceList& list, const LabelTable& shown, std::string_view memory_error,
                             bool find_present) {
    // A larger stack would come out with wrapped coordinates.
    check_outline_extent(OutlineForm::labelled, list.width, list.height, list.count);
    const StackExtent extent{list.width, list.height, list.count};
    LoadedStack loaded{LabelStore(extent, memory_error), SolidBox(extent), {}};
    // Slices are read and packed side by side, and added in order.
    const double slice_bytes = static_cast<double>(extent.width) * extent.height;
    // Each worker has its own read buffers; the worker count is passed through threads_within with
    // twice a slice's bytes.
    Workers<SliceBuffers<std::uint8_t>> readers = make_workers<SliceBuffers<std::uint8_t>>(
        threads_within(thread_count(), 2 * slice_bytes), [] { return std::make_unique<SliceBuffers<std::uint8_t>>(); });
    const LabelStore& store = loaded.store;
    run_in_order(
        readers, list.count, 2 * static_cast<long long>(readers.size()),
        [&](SliceBuffers<std::uint8_t>& buffers, long long z) {
            SliceImage8 slice = read_tiff_slice(list.paths[static_cast<std::size_t>(z)], buffers);
            PackedSlice packed = store.pack(slice, static_cast<int>(z), shown);
            // Handing the samples back lets this worker's next read reuse their storage.
            buffers.samples = std::move(slice.samples);
            return packed;
        },
        [&](long long, PackedSlice&& slice) {
            // Present labels are collected into loaded.present only when find_present is set; the
            // store's own present_ is always merged.
            loaded.store.add(std::move(slice), loaded.box, find_present ? &loaded.present : nullptr);
        });
    return loaded;
}

}  // namespace slicemesh
