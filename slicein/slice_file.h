#pragma once
// The bytes of one slice file, read a window at a time with seeks: the header, the
// directory and each strip bring in only what they need, so memory follows the image and
// not the size of the file. Every read beyond the end of the file fails with
// "unexpected end of file." naming the slice.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_handle.h"

namespace slicemesh {

class SliceFile {
public:
    // path must outlive the object: it is the current slice path of every diagnostic.
    // Fails with "file not found." when the file cannot be opened.
    explicit SliceFile(const std::string& path);
    // The same, reading into window, whose memory is kept from one slice to the next.
    SliceFile(const std::string& path, std::vector<std::uint8_t>& window);
    // A file's bytes already in memory (fuzzing); path only names the slice.
    SliceFile(const std::string& path, std::span<const std::uint8_t> bytes);
    SliceFile(const SliceFile&) = delete;
    SliceFile& operator=(const SliceFile&) = delete;

    // The count bytes at pos, valid until the next call.
    const std::uint8_t* bytes(std::uint64_t pos, std::uint64_t count);
    // The size of the file when it was opened.
    std::uint64_t size() const { return size_; }

    const std::string& path() const { return path_; }
    [[noreturn]] void fail(std::string_view message) const;

private:
    void load_window(std::uint64_t pos, std::uint64_t count);

    const std::string& path_;
    FileHandle stream_;               // null for bytes in memory
    std::uint64_t size_ = 0;
    std::vector<std::uint8_t> own_;
    std::vector<std::uint8_t>& data_;  // the file's bytes [data_pos_, data_pos_ + data_.size())
    std::uint64_t data_pos_ = 0;
};

}  // namespace slicemesh
