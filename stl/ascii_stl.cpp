#include "stl/ascii_stl.h"

#include "base/byte_words.h"
#include "base/diagnostics.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace slicemesh {

namespace {

char* put_text(char* p, std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

// A number formatted once and copied wherever it appears: the plane coordinate is in
// all three vertices of a facet.
struct NumberText {
    char digits[12];  // an int needs at most 11
    int length;
};

NumberText number_text(int value) {
    NumberText t;
    t.length = static_cast<int>(OutBuffer::format_int(t.digits, value) - t.digits);
    return t;
}

// Copies all twelve bytes (the caller leaves room) and advances by the length.
char* put_number(char* p, const NumberText& t) {
    std::memcpy(p, t.digits, sizeof t.digits);
    return p + t.length;
}

char* put_vertex(char* p, const std::array<NumberText, 3>& xyz) {
    p = put_text(p, "vertex ");
    p = put_number(p, xyz[0]);
    *p++ = ' ';
    p = put_number(p, xyz[1]);
    *p++ = ' ';
    p = put_number(p, xyz[2]);
    *p++ = '\n';
    return p;
}

// The decimal text of every value below 10000, then a space, in the low bytes of one
// word, and that text's length in the top byte. Nearly every corner of a real stack is
// such a value, and a word copied from a table is far cheaper than dividing it out.
constexpr int small_limit = 10000;

constexpr std::array<std::uint64_t, small_limit> small_number_words() {
    std::array<std::uint64_t, small_limit> words{};
    for (int value = 0; value < small_limit; ++value) {
        char digits[4];
        int length = 0;
        for (int rest = value;; rest /= 10) {
            digits[length++] = static_cast<char>('0' + rest % 10);
            if (rest < 10) break;
        }
        std::uint64_t word = 0;
        for (int i = 0; i < length; ++i) word |= std::uint64_t{static_cast<unsigned char>(digits[length - 1 - i])} << (8 * i);
        word |= std::uint64_t{' '} << (8 * length);
        words[static_cast<std::size_t>(value)] = word | std::uint64_t(length + 1) << 56;
    }
    return words;
}

constexpr std::array<std::uint64_t, small_limit> small_numbers = small_number_words();

// Stores the whole word (the caller leaves room) and advances past the text and its space.
char* put_small(char* p, std::uint64_t word) {
    store8(reinterpret_cast<std::uint8_t*>(p), word);
    return p + (word >> 56);
}

char* put_small_vertex(char* p, const std::array<std::uint64_t, 3>& xyz) {
    std::memcpy(p, "vertex  ", 8);
    p += 7;
    p = put_small(p, xyz[0]);
    p = put_small(p, xyz[1]);
    p = put_small(p, xyz[2]);
    p[-1] = '\n';  // the last number's space ends the line
    return p;
}

bool small(int value) { return static_cast<unsigned>(value) < static_cast<unsigned>(small_limit); }

}  // namespace

char* format_ascii_facet(char* at, Direction d, int p, int u0, int v0, int u1, int v1, int u2, int v2) {
    // The normal line takes one of six fixed texts.
    static constexpr std::string_view normal_lines[6] = {
        "facet normal -1 0 0\nouter loop\n", "facet normal 1 0 0\nouter loop\n",
        "facet normal 0 -1 0\nouter loop\n", "facet normal 0 1 0\nouter loop\n",
        "facet normal 0 0 -1\nouter loop\n", "facet normal 0 0 1\nouter loop\n"};
    // A facet is at most 32 + 3 x 43 + 17 bytes, plus the slack of put_number; formatting
    // straight into the buffer keeps millions of facets cheap.
    at = put_text(at, normal_lines[index_of(d)]);
    if (small(p) && small(u0) && small(v0) && small(u1) && small(v1) && small(u2) && small(v2)) {
        const auto word = [](int value) { return small_numbers[static_cast<std::size_t>(value)]; };
        const std::uint64_t plane = word(p);
        at = put_small_vertex(at, corner_xyz(d, plane, word(u0), word(v0)));
        at = put_small_vertex(at, corner_xyz(d, plane, word(u1), word(v1)));
        at = put_small_vertex(at, corner_xyz(d, plane, word(u2), word(v2)));
        return put_text(at, "endloop\nendfacet\n");
    }
    const NumberText plane = number_text(p);
    at = put_vertex(at, corner_xyz(d, plane, number_text(u0), number_text(v0)));
    at = put_vertex(at, corner_xyz(d, plane, number_text(u1), number_text(v1)));
    at = put_vertex(at, corner_xyz(d, plane, number_text(u2), number_text(v2)));
    return put_text(at, "endloop\nendfacet\n");
}

void AsciiStlWriter::end() {
    out_.put("endsolid\n");
    if (!out_.flush()) fatal(ascii_stl_write_error);
}

}  // namespace slicemesh
