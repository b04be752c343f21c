/*
 * Builds the fill-order byte tables and the windowed reading behind StoredBytes. in_file only
 * records where a strip starts and how many bytes the file really holds for it. refill fetches the
 * strip from the file through SliceFile::bytes a window at a time, so a strip is never read in one
 * piece.
 */
#include "slicein/stored_bytes.h"

#include <algorithm>

#include "slicein/slice_file.h"

namespace slicemesh {

namespace {
// For reversed tables, bit i of b moves to bit 7-i: 0x01 becomes 0x80 and 0x03 becomes 0xC0.
std::array<std::uint8_t, 256> make_table(bool reversed) {
    std::array<std::uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        int v = b;
        if (reversed) {
            v = 0;
            for (int i = 0; i < 8; ++i)
                if (b & (1 << i)) v |= 0x80 >> i;
        }
        table[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(v);
    }
    return table;
}
}  // namespace

namespace {
// Large enough for a chunk of samples of one row in one piece.
constexpr std::uint64_t strip_window = std::uint64_t{1} << 18;
}  // namespace

StoredBytes StoredBytes::in_file(SliceFile& file, std::uint64_t offset, std::uint64_t budget, int fill_order) {
    const std::uint64_t size = file.size();
    const std::uint64_t available = offset < size ? size - offset : 0;
    StoredBytes s;
    // When the file holds the whole budget, a later shortage is the codec's own error; otherwise
    // fail reports unexpected_eof.
    s.budget_ends_first = budget <= available;
    s.fill = &fill_order_table(fill_order);
    s.file = &file;
    // next and end stay null, so the first fetch or take_raw calls refill, which reads from
    // offset.
    s.end_pos = offset;
    s.more = std::min(budget, available);
    return s;
}

bool StoredBytes::refill(std::size_t need) {
    const std::size_t kept = static_cast<std::size_t>(end - next);
    if (file == nullptr || more == 0) return false;
    // The window holds the kept unread bytes plus enough new ones to reach need or strip_window,
    // whichever is larger, capped by what the strip has left. For example, kept 3, need 10 and
    // more 1000000 give want 262144, and more drops by 262141. Callers refill only when need
    // exceeds kept, so want is never below kept.
    const std::uint64_t want = std::min<std::uint64_t>(kept + more, std::max<std::uint64_t>(need, strip_window));
    // The kept bytes are read again at the start of the new window, so a take that crosses the old
    // end comes out contiguous.
    const std::uint64_t pos = end_pos - kept;
    const std::uint8_t* p = file->bytes(pos, want);
    more -= want - kept;
    next = p;
    end = p + want;
    end_pos = pos + want;
    return want >= need;
}

const std::array<std::uint8_t, 256>& fill_order_table(int fill_order) {
    static const std::array<std::uint8_t, 256> identity = make_table(false);
    static const std::array<std::uint8_t, 256> reversed = make_table(true);
    // Any value other than 2 maps through the identity table.
    return fill_order == 2 ? reversed : identity;
}

}  // namespace slicemesh
