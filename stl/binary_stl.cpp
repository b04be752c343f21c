/*
 * Writes binary STL files through an OutBuffer: BinaryStlWriter lays out the 80-byte header and
 * the facet count, hands facet records to the buffer and counts them, and BinaryFacetFormat turns
 * one plane triangle into a 50-byte record of twelve little-endian floats and a colour word. The
 * caller starts with begin_patched_count or begin_leading_count, sends facets one at a time or as
 * ready-made records, and ends with flush_facets (leading count) or finish_patched_count, which
 * seeks back to byte 80. Each stage flushes the buffer under its own message, so a failed write
 * names the region it hit.
 */
#include "stl/binary_stl.h"

#include <algorithm>
#include <array>
#include <bit>

#include "base/diagnostics.h"

namespace slicemesh {

namespace {

// Little-endian whatever the host order: each element is stored byte by byte.
void put_u32le(unsigned char* p, std::uint32_t value) {
    // Low byte first: 0x01020304 is stored as 04 03 02 01, whatever the host's byte order.
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
    p[2] = static_cast<unsigned char>(value >> 16);
    p[3] = static_cast<unsigned char>(value >> 24);
}

// The float's bit pattern is reinterpreted without numeric conversion, then stored little-endian
// like any 32-bit count.
void put_float(unsigned char* p, float value) { put_u32le(p, std::bit_cast<std::uint32_t>(value)); }

// The normal of each direction, with exact -1.0, +0.0 and 1.0 components.
std::array<float, 3> facet_normal(Direction d) {
    std::array<int, 3> n = normal_of(d);
    return {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])};
}

}  // namespace

void BinaryStlWriter::flush_or_fail(std::string_view message) {
    if (!out_.flush()) fatal(message);
}

void BinaryStlWriter::begin_patched_count() {
    // The header and a count of zero are flushed together, so a failure here gets the header
    // message; finish_patched_count overwrites the count later.
    static constexpr unsigned char zeros[stl_header_size + 4] = {};
    out_.write(zeros, sizeof zeros);
    flush_or_fail(stl_header_write_error);
}

void BinaryStlWriter::begin_leading_count(std::uint32_t total) {
    static constexpr unsigned char zeros[stl_header_size] = {};
    out_.write(zeros, sizeof zeros);
    flush_or_fail(stl_header_write_error);
    // The count is flushed apart from the header, so its failure carries a different message from
    // the header's.
    unsigned char count[4];
    put_u32le(count, total);
    out_.write(count, sizeof count);
    flush_or_fail(stl_facets_write_error);
}

BinaryFacetFormat::BinaryFacetFormat(UnitFactors units) : units_(units) {
    const double unit[3] = {units.x, units.y, units.z};
    // Entry v is v times the axis unit, computed in double and rounded once to float, the same
    // arithmetic as the fallback in format, so a table hit and a miss give identical bits.
    for (std::size_t axis = 0; axis < 3; ++axis)
        for (int v = 0; v < table_size; ++v) scaled_[axis][static_cast<std::size_t>(v)] = static_cast<float>(v * unit[axis]);
}

void BinaryFacetFormat::format(unsigned char* at, Direction d, int p, int u0, int v0, int u1, int v1, int u2, int v2,
                               std::uint16_t word) const {
    // Products in double, then rounded once to single precision.
    auto scaled = [this](std::array<int, 3> xyz) {
        // The unsigned cast turns negatives into huge values, so one compare accepts exactly 0 ..
        // table_size - 1.
        const auto in_table = [](int v) { return static_cast<unsigned>(v) < static_cast<unsigned>(table_size); };
        if (in_table(xyz[0]) && in_table(xyz[1]) && in_table(xyz[2]))
            return std::array<float, 3>{scaled_[0][static_cast<std::size_t>(xyz[0])],
                                        scaled_[1][static_cast<std::size_t>(xyz[1])],
                                        scaled_[2][static_cast<std::size_t>(xyz[2])]};
        return std::array<float, 3>{static_cast<float>(xyz[0] * units_.x), static_cast<float>(xyz[1] * units_.y),
                                    static_cast<float>(xyz[2] * units_.z)};
    };
    // Record order is the normal, then the corners as received, three floats each; 12 floats make
    // 48 bytes, and the colour word brings the record to 50.
    const std::array<std::array<float, 3>, 4> vectors = {
        facet_normal(d), scaled(corner_xyz(d, p, u0, v0)), scaled(corner_xyz(d, p, u1, v1)),
        scaled(corner_xyz(d, p, u2, v2))};
    for (const std::array<float, 3>& vec : vectors)
        for (float f : vec) {
            put_float(at, f);
            at += 4;
        }
    at[0] = static_cast<unsigned char>(word);
    at[1] = static_cast<unsigned char>(word >> 8);
}

void BinaryStlWriter::facet(Direction d, int p, int u0, int v0, int u1, int v1, int u2, int v2,
                            std::uint16_t word) {
    // Checked before anything is reserved, so count_ never passes facet_limit_ and the count field
    // cannot wrap.
    if (count_ == facet_limit_) fatal(stl_too_many_facets);
    char* at = out_.reserve(stl_facet_size);
    format_.format(reinterpret_cast<unsigned char*>(at), d, p, u0, v0, u1, v1, u2, v2, word);
    out_.commit(at + stl_facet_size);
    ++count_;
}

void BinaryStlWriter::write_facets(const unsigned char* records, std::uint64_t count) {
    // Example: limit 10, count_ 8 and count 5 give room 2; two records (100 bytes) go out, count_
    // becomes 10, and the run ends with too many facets.
    const std::uint64_t room = facet_limit_ - count_;
    out_.write_through(records, std::min(count, room) * stl_facet_size);
    if (count > room) {
        count_ = facet_limit_;
        fatal(stl_too_many_facets);
    }
    // Here count is at most room, so it fits in 32 bits and count_ stays within the limit.
    count_ += static_cast<std::uint32_t>(count);
}

void BinaryStlWriter::flush_facets() { flush_or_fail(stl_data_write_error); }

void BinaryStlWriter::finish_patched_count() {
    flush_facets();
    std::FILE* stream = out_.stream();
    unsigned char count[4];
    put_u32le(count, count_);
    // Any failing step, a seek on an unseekable stream included, ends with the trailer message;
    // the count goes little-endian at byte 80, right after the header.
    if (std::fseek(stream, static_cast<long>(stl_header_size), SEEK_SET) != 0 ||
        std::fwrite(count, 1, sizeof count, stream) != sizeof count || std::fflush(stream) != 0)
        fatal(stl_trailer_write_error);
}

}  // namespace slicemesh
