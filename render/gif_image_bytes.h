#pragma once
// The bytes of one GIF image encoded away from the stream, together with the writes that
// made them: the stream takes them later as if each write had been made to it, so a
// failing stream names the same write whether a frame was encoded there or here.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "base/diagnostics.h"
#include "render/gif_byte_sink.h"

namespace slicemesh {

class GifImageBytes final : public GifByteSink {
public:
    // A run of writes: count one-byte writes, or one write of count bytes.
    struct Run {
        std::size_t count;
        bool single;
    };

    void put_byte(int value) override {
        if (value < 0 || value > 255) gif_fatal(kByteWriteError);
        bytes_.push_back(static_cast<std::uint8_t>(value));
        if (runs_.empty() || !runs_.back().single) runs_.push_back({0, true});
        ++runs_.back().count;
    }
    void put_bytes(const void* bytes, std::size_t count) override {
        const auto* b = static_cast<const std::uint8_t*>(bytes);
        bytes_.insert(bytes_.end(), b, b + count);
        runs_.push_back({count, false});
    }

    std::span<const std::uint8_t> bytes() const { return bytes_; }
    std::span<const Run> runs() const { return runs_; }

private:
    std::vector<std::uint8_t> bytes_;  // every byte written, in order
    std::vector<Run> runs_;            // the writes, in order; their counts sum to bytes_.size()
};

}  // namespace slicemesh
