#pragma once
// Eight bytes at a time: the work grids mark cells with 0 and flag rows hold bytes of 0
// or 1, so scans and updates handle a 64-bit word of bytes per step.
//
// A word holds its first byte in its low bits on every host: load8 and store8 go through
// shifts, which compilers turn into one plain load or store on a little-endian host and a
// byte-swapping one on a big-endian host. Byte positions found with countr_zero(mask) / 8
// are thus the same everywhere.

#include <bit>
#include <cstdint>

namespace slicemesh {

// The 16-byte SIMD paths are for x86-64; every other host, and the portable test build
// (SLICEMESH_PORTABLE_WORDS), takes the word paths built on load8 and store8.
#if defined(__SSE2__) && !defined(SLICEMESH_PORTABLE_WORDS)
#define SLICEMESH_SSE2 1
#else
#define SLICEMESH_SSE2 0
#endif

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "the byte words assume a host of one byte order");

// The eight bytes at p, p[0] in the low bits.
inline std::uint64_t load8(const std::uint8_t* p) {
    return std::uint64_t{p[0]} | std::uint64_t{p[1]} << 8 | std::uint64_t{p[2]} << 16 | std::uint64_t{p[3]} << 24 |
           std::uint64_t{p[4]} << 32 | std::uint64_t{p[5]} << 40 | std::uint64_t{p[6]} << 48 |
           std::uint64_t{p[7]} << 56;
}

// The low byte of w to p[0], the next to p[1], and so on.
inline void store8(std::uint8_t* p, std::uint64_t w) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(w >> (8 * i));
}

// Every byte of w equal to b.
constexpr std::uint64_t repeat8(std::uint8_t b) { return 0x0101010101010101ULL * b; }

// 0x80 in every byte of w that is 0, nothing elsewhere (exact, no carries between bytes).
constexpr std::uint64_t zero_bytes(std::uint64_t w) {
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    return ~(((w & low7) + low7) | w) & ~low7;
}

// The inverse of a spread: bytes of 0 or 1 gathered into one byte, byte i to bit i (one
// multiplication moves every flag to its place in the top byte).
constexpr std::uint64_t gather_flags(std::uint64_t flags) { return flags * 0x0102040810204080ULL >> 56; }

// The eight bits of b spread to eight bytes of 0 or 1, bit 0 into the low byte.
constexpr std::uint64_t spread_bits(unsigned b) {
    std::uint64_t w = 0;
    for (int i = 0; i < 8; ++i) w |= static_cast<std::uint64_t>((b >> i) & 1) << (8 * i);
    return w;
}

// spread_bits of every byte value, for the hot loops.
struct SpreadTable {
    std::uint64_t words[256];
    constexpr SpreadTable() : words{} {
        for (unsigned b = 0; b < 256; ++b) words[b] = spread_bits(b);
    }
};
inline constexpr SpreadTable spread_table;

}  // namespace slicemesh
