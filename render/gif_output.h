#pragma once
// The checked byte path of a GIF stream. Bytes are gathered in a large buffer and handed
// to the stream in big writes; the stream only reports a failure when it is handed a
// buffer, so a failed hand-over is reported as the failure of the first write whose
// bytes it carried: an unwritable stream fails on the signature with "bytes write",
// as if every write had gone to the stream at once.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/diagnostics.h"
#include "base/out_buffer.h"
#include "render/gif_byte_sink.h"
#include "render/gif_image_bytes.h"

namespace slicemesh {

class GifOutput final : public GifByteSink {
public:
    explicit GifOutput(std::FILE* stream) : out_(stream, kCapacity) {}

    void put_byte(int value) override {
        if (value < 0 || value > 255) gif_fatal(kByteWriteError);
        reserve(1, kByteWriteError);
        out_.put_char(static_cast<char>(value));
    }
    void put_bytes(const void* bytes, std::size_t count) override {
        reserve(count, kBytesWriteError);
        out_.write(bytes, count);
    }
    // The writes of an image encoded elsewhere, as if made here one by one: the same
    // hand-overs at the same bytes, so a failure names the same write.
    void put_image_bytes(const GifImageBytes& image) {
        const std::uint8_t* at = image.bytes().data();
        for (const GifImageBytes::Run& run : image.runs()) {
            if (!run.single) {
                put_bytes(at, run.count);
                at += run.count;
                continue;
            }
            // count writes of one byte, taken as many at a time as the buffer has room for.
            for (std::size_t left = run.count; left > 0;) {
                reserve(1, kByteWriteError);
                const std::size_t n = std::min(left, kCapacity - pending_ + 1);
                pending_ += n - 1;
                out_.write(at, n);
                at += n;
                left -= n;
            }
        }
    }
    // Hands everything gathered so far to the stream and checks it.
    void hand_over() {
        if (pending_ == 0) return;
        if (!out_.flush()) gif_fatal(first_write_);
        pending_ = 0;
    }
    // The trailer's own write is not checked; everything before it is.
    void put_unchecked_last(char byte) {
        hand_over();
        out_.put_char(byte);
        out_.flush();
    }

private:
    static constexpr std::size_t kCapacity = std::size_t{1} << 16;

    void reserve(std::size_t count, const char* text) {
        if (pending_ + count > kCapacity) hand_over();
        if (pending_ == 0) first_write_ = text;
        pending_ += count;
    }

    OutBuffer out_;                           // flushes on destruction: a failed stream keeps what it got
    std::size_t pending_ = 0;                 // bytes in out_ not yet handed over; at most kCapacity,
                                              // so out_ never hands them over on its own
    const char* first_write_ = kBytesWriteError;  // text of the first write among the pending bytes
};

}  // namespace slicemesh
