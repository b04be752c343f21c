/*
 * Parses the TIFF header and looks up tags of the first image file directory, fetching every byte
 * through SliceFile. The constructor fixes the byte order and the directory offset. find,
 * single_value and strip_table all decode with that order and rescan the entries from that offset.
 * Every malformed case ends in file_.fail.
 */
#include "slicein/tiff_ifd.h"

#include <algorithm>
#include <new>
#include <string>

#include "slicein/slice_messages.h"

namespace slicemesh {

Ifd::Ifd(SliceFile& file) : file_(file) {
    // Both leading bytes must be the same mark, and 42 must then read correctly in that byte
    // order.
    std::uint8_t mark = file_.bytes(0, 1)[0];
    if (mark != 'I' && mark != 'M') file_.fail(slice_message::bad_magic);
    if (file_.bytes(1, 1)[0] != mark) file_.fail(slice_message::bad_magic);
    order_.big_endian = mark == 'M';
    if (order_.u16(file_.bytes(2, 2)) != 42) file_.fail(slice_message::bad_magic);
    ifd_offset_ = order_.u32(file_.bytes(4, 4));
}

// Each entry is 12 bytes: tag (2), type (2), count (4), then a value or an offset (4). Entry i is
// at ifd_offset_ + 2 + 12 * i, and the entry count is read again on every call.
Ifd::Found Ifd::find(std::uint16_t tag) {
    std::uint64_t count = order_.u16(file_.bytes(ifd_offset_, 2));
    std::uint64_t entry = std::uint64_t{ifd_offset_} + 2;
    for (std::uint64_t i = 0; i < count; ++i, entry += 12) {
        // Only the first entry with the tag counts; any later duplicate is never seen.
        if (order_.u16(file_.bytes(entry, 2)) == tag) return Found{true, order_.u16(file_.bytes(entry + 2, 2)), entry};
    }
    return {};
}

std::uint32_t Ifd::single_value(std::uint16_t tag, bool long_allowed, std::uint32_t fallback) {
    Found f = find(tag);
    if (!f.present || !(f.type == type_short || (long_allowed && f.type == type_long))) return fallback;
    if (order_.u32(file_.bytes(f.entry + 4, 4)) != 1) return fallback;
    // A SHORT value sits in the first two bytes of the four-byte value field.
    return f.type == type_short ? order_.u16(file_.bytes(f.entry + 8, 2)) : order_.u32(file_.bytes(f.entry + 8, 4));
}

StripTable Ifd::strip_table(std::uint16_t tag, std::uint64_t strip_count, std::string_view word) {
    Found f = find(tag);
    if (!f.present || !(f.type == type_short || f.type == type_long))
        file_.fail(std::string(slice_message::strip_table_missing) + std::string(word) + ".");
    if (order_.u32(file_.bytes(f.entry + 4, 4)) != strip_count)
        file_.fail(std::string(slice_message::strip_table_count) + std::string(word) + ".");
    const bool is_long = f.type == type_long;
    const std::uint64_t width = is_long ? 4 : 2;
    std::uint64_t at = f.entry + 8;
    // Values that fit in four bytes are stored in the entry itself. Two SHORTs or one LONG stay
    // inline, while three SHORTs (6 bytes) are stored at the offset read here.
    if (strip_count * width > 4) at = order_.u32(file_.bytes(at, 4));
    // The table must be in the file before its memory is taken: a count that the file
    // does not hold costs nothing.
    if (at > file_.size() || strip_count * width > file_.size() - at) file_.fail(slice_message::unexpected_eof);
    StripTable table;
    try {
        // The resize sits inside try so that running out of memory yields a message naming this
        // table.
        table.values.resize(static_cast<std::size_t>(strip_count));
    } catch (const std::bad_alloc&) {
        file_.fail(std::string(slice_message::strip_table_memory) + std::string(word) + ".");
    }
    // A window at a time.
    constexpr std::uint64_t per_read = 16384;
    // Reads at most 16384 values per fetch. For example, 40000 LONG strips take reads of 65536,
    // 65536 and 28928 bytes.
    for (std::uint64_t done = 0; done < strip_count;) {
        const std::uint64_t n = std::min(per_read, strip_count - done);
        const std::uint8_t* p = file_.bytes(at + done * width, n * width);
        for (std::uint64_t i = 0; i < n; ++i)
            table.values[static_cast<std::size_t>(done + i)] = is_long ? order_.u32(p + 4 * i) : order_.u16(p + 2 * i);
        done += n;
    }
    return table;
}

}  // namespace slicemesh
