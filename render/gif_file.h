#pragma once
// The output stream of a renderer: standard output when the name begins with '-'
// (left open at the end), otherwise the named file, created or truncated for binary
// writing and closed when the object goes.

#include <cstdio>
#include <string_view>

#include "base/file_handle.h"

namespace slicemesh {

inline constexpr const char* kGifFileNotOpen = "GIF file not open.";

class GifFile {
public:
    // Fails with kGifFileNotOpen.
    explicit GifFile(std::string_view name);
    std::FILE* stream() const { return owned_ ? owned_.get() : stdout; }

private:
    FileHandle owned_;  // null when the stream is standard output
};

}  // namespace slicemesh
