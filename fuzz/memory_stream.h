#pragma once
// The fuzz input as a read-only stream, for readers that take standard input, and the
// view-script pieces read from it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzz/fuzz_input.h"
#include "render/view_script.h"

namespace slicemesh::fuzz {

struct MemoryStream {
    std::FILE* f;
    MemoryStream(const std::uint8_t* data, std::size_t size) {
        // fmemopen refuses an empty buffer; one byte that is never read stands in for it.
        static std::uint8_t empty = 0;
        f = fmemopen(size != 0 ? const_cast<std::uint8_t*>(data) : &empty, size != 0 ? size : 1, "r");
        if (f == nullptr) broken("fmemopen failed");
        if (size == 0) std::fgetc(f);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    ~MemoryStream() { std::fclose(f); }
};

// Reads the input as a view script and sums frames(piece) over its pieces, each checked
// to be at most 255 characters.
template <typename Frames>
long long frames_asked(const std::uint8_t* data, std::size_t size, Frames&& frames) {
    MemoryStream in(data, size);
    ViewScriptReader reader(in.f);
    long long total = 0;
    while (const char* piece = reader.next_piece()) {
        if (std::strlen(piece) > ViewScriptReader::kPieceSize) broken("piece longer than 255 characters");
        total += frames(piece);
    }
    return total;
}

}  // namespace slicemesh::fuzz
