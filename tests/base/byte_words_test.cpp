#include "base/byte_words.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>

namespace slicemesh {
namespace {

// The scans turn bit positions of a word into byte positions in memory; that holds only
// when the first byte is the low one, whatever the host order.
TEST(ByteWords, FirstByteIsLowOnEveryHost) {
    const std::array<std::uint8_t, 8> bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(load8(bytes.data()), 0x0807060504030201ULL);
    std::array<std::uint8_t, 8> out{};
    store8(out.data(), 0x0807060504030201ULL);
    EXPECT_EQ(out, bytes);
}

TEST(ByteWords, ZeroBytesMarksExactlyTheZeroBytes) {
    for (int at = 0; at < 8; ++at) {
        std::array<std::uint8_t, 8> bytes;
        bytes.fill(0x80);
        bytes[static_cast<std::size_t>(at)] = 0;
        const std::uint64_t mask = zero_bytes(load8(bytes.data()));
        EXPECT_EQ(mask, 0x80ULL << (8 * at));
        EXPECT_EQ(std::countr_zero(mask) >> 3, at);
    }
    // 0x01 next to 0x00 and 0xFF: no borrow may mark a neighbour.
    const std::array<std::uint8_t, 8> mixed = {0x01, 0x00, 0xFF, 0x00, 0x80, 0x7F, 0x00, 0x01};
    EXPECT_EQ(zero_bytes(load8(mixed.data())), 0x0080000080008000ULL);
}

TEST(ByteWords, SpreadPutsBitIIntoByteI) {
    for (unsigned b = 0; b < 256; ++b) {
        std::array<std::uint8_t, 8> out{};
        store8(out.data(), spread_table.words[b]);
        for (unsigned i = 0; i < 8; ++i) EXPECT_EQ(out[i], (b >> i) & 1) << b;
    }
}

TEST(ByteWords, GatherIsTheInverseOfSpread) {
    for (unsigned b = 0; b < 256; ++b) EXPECT_EQ(gather_flags(spread_table.words[b]), b);
}

}  // namespace
}  // namespace slicemesh
