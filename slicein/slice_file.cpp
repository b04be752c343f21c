#include "slicein/slice_file.h"

#include <algorithm>
#include <climits>
#include <new>

#include "base/diagnostics.h"
#include "slicein/slice_messages.h"

namespace slicemesh {

namespace {
// Enough for the header and IFD of most slices in one read; probing a stack reads every
// slice's header, so a larger window would cost a copy the size of the stack's start.
constexpr std::size_t window_size = std::size_t{1} << 12;
}  // namespace

SliceFile::SliceFile(const std::string& path) : SliceFile(path, own_) {}

SliceFile::SliceFile(const std::string& path, std::vector<std::uint8_t>& window) : path_(path), data_(window) {
    data_.clear();
    stream_ = open_input(path, "rb");
    if (!stream_) fail(slice_message::file_not_found);
    std::FILE* f = stream_.get();
    const long end = std::fseek(f, 0, SEEK_END) == 0 ? std::ftell(f) : -1;
    size_ = end > 0 ? static_cast<std::uint64_t>(end) : 0;
}

SliceFile::SliceFile(const std::string& path, std::span<const std::uint8_t> bytes)
    : path_(path), size_(bytes.size()), own_(bytes.begin(), bytes.end()), data_(own_) {}

void SliceFile::fail(std::string_view message) const { fatal_in_slice(path_, message); }

const std::uint8_t* SliceFile::bytes(std::uint64_t pos, std::uint64_t count) {
    if (pos >= data_pos_ && pos - data_pos_ <= data_.size() && count <= data_.size() - (pos - data_pos_))
        return data_.data() + (pos - data_pos_);
    if (!stream_ || pos > size_ || count > size_ - pos) fail(slice_message::unexpected_eof);
    load_window(pos, count);
    if (count > data_.size()) fail(slice_message::unexpected_eof);
    return data_.data();
}

void SliceFile::load_window(std::uint64_t pos, std::uint64_t count) {
    data_pos_ = pos;
    if (pos > static_cast<std::uint64_t>(LONG_MAX) || std::fseek(stream_.get(), static_cast<long>(pos), SEEK_SET) != 0) {
        data_.clear();
        return;
    }
    // Never past the end of the file: a window costs what the file really holds there.
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(std::max<std::uint64_t>(count, window_size),
                                                                        size_ - pos));
    try {
        data_.resize(want);
    } catch (const std::bad_alloc&) {
        fail(slice_message::no_cell_memory);
    }
    std::size_t got = std::fread(data_.data(), 1, want, stream_.get());
    data_.resize(got);
}

}  // namespace slicemesh
