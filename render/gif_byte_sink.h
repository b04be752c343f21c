#pragma once
// Where the bytes of a GIF go: the checked stream itself, or the in-memory image of one
// frame that a worker thread encodes and the stream takes later in frame order.

#include <cstddef>

namespace slicemesh {

// gif_fatal texts of the byte path.
inline constexpr const char* kByteWriteError = "byte write";    // a single byte or a 16-bit field
inline constexpr const char* kBytesWriteError = "bytes write";  // the signature or a data sub-block

class GifByteSink {
public:
    // gif_put_byte: a value outside 0..255 cannot be written as one byte ("byte write").
    virtual void put_byte(int value) = 0;
    virtual void put_bytes(const void* bytes, std::size_t count) = 0;

    // Little-endian; the high byte is value >> 8, so a field above 65535 or below 0 fails
    // after its low byte.
    void put_field(int value) {
        put_byte(value & 0xFF);
        put_byte(value >> 8);
    }

protected:
    ~GifByteSink() = default;
};

}  // namespace slicemesh
