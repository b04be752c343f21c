/*
 * Files each rectangle corner three times, once per axis, as a line key above its coordinate along
 * that line. After sorting, each line's entries are adjacent, and an open-addressing table maps
 * each line key to its range, which between then searches by binary search.
 */
#include "mesh/line_points.h"

namespace slicemesh {

namespace {

constexpr std::uint64_t no_line = ~std::uint64_t{0};

// Least-significant-digit radix sort of 62-bit keys, 16 bits a pass.
void radix_sort(std::vector<std::uint64_t>& keys) {
    std::vector<std::uint64_t> other(keys.size());
    // Four stable 16-bit passes cover all 64 bits, each keeping the order the lower digits gave.
    for (int shift = 0; shift < 64; shift += 16) {
        std::vector<std::size_t> start(65537, 0);
        // start[d + 1] counts digit d, so after the prefix sum start[d] is the first output slot
        // of digit d.
        for (std::uint64_t k : keys) ++start[((k >> shift) & 0xFFFF) + 1];
        for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
        for (std::uint64_t k : keys) other[start[(k >> shift) & 0xFFFF]++] = k;
        keys.swap(other);
    }
}

}  // namespace

LinePoints::LinePoints(const std::vector<FaceRect>& rects) {
    entries_.reserve(rects.size() * 12);
    for (const FaceRect& r : rects) {
        const int a = r.dir / 2;
        const auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b_axis(a)),
                   uc = static_cast<std::size_t>(c_axis(a));
        for (int corner = 0; corner < 4; ++corner) {
            std::array<int, 3> p{};
            p[ua] = r.plane;
            p[ub] = (corner & 1) ? r.b1 : r.b0;
            p[uc] = (corner & 2) ? r.c1 : r.c0;
            for (int axis = 0; axis < 3; ++axis)
                entries_.push_back(entry(line_key(axis, p), p[static_cast<std::size_t>(axis)]));
        }
    }
    radix_sort(entries_);
    entries_.erase(std::unique(entries_.begin(), entries_.end()), entries_.end());

    std::size_t count = 0;
    // Counts where the line key above the low 20 bits changes, which is the number of lines.
    for (std::size_t i = 0; i < entries_.size(); ++i) count += i == 0 || entries_[i] >> 20 != entries_[i - 1] >> 20;
    std::size_t size = 1024;
    while (size < 2 * count) size *= 2;
    lines_.assign(size, {no_line, 0, 0});
    for (std::size_t i = 0; i < entries_.size();) {
        const std::uint64_t line = entries_[i] >> 20;
        std::size_t j = i + 1;
        while (j < entries_.size() && entries_[j] >> 20 == line) ++j;
        std::size_t s = slot_of(line, size);
        while (lines_[s].line != no_line) s = (s + 1) & (size - 1);
        lines_[s] = {line, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)};
        i = j;
    }
}

std::pair<std::ptrdiff_t, std::ptrdiff_t> LinePoints::line_range(std::uint64_t line) const {
    std::size_t s = slot_of(line, lines_.size());
    // The probe always reaches an empty slot, as the table is never full; a line without corners
    // gives {0, 0}.
    while (lines_[s].line != no_line) {
        if (lines_[s].line == line) return {lines_[s].begin, lines_[s].end};
        s = (s + 1) & (lines_.size() - 1);
    }
    return {0, 0};
}

}  // namespace slicemesh
