// The range list of plainfacets from the fuzz input, against a reference that reads it
// item by item. Option byte: which largest label (65535, 255, 9 or 0).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "fuzz/fuzz_input.h"
#include "surface/range_list.h"

namespace {

// A bound of digits only, at most largest; nullopt otherwise.
std::optional<long> bound(std::string_view digits, int largest) {
    // An empty bound is refused here, so an item's empty side must be handled before bound is
    // called.
    if (digits.empty()) return std::nullopt;
    long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // The check after each digit keeps value within largest * 10 + 9, so no input overflows a
        // long. For example, "99999999999999999999" against 65535 stops at 99999. Leading zeros
        // pass: "007" gives 7.
        if (value > largest) return std::nullopt;
    }
    return value;
}

// The selection, or nullopt for a list that must be refused.
std::optional<std::vector<std::uint8_t>> reference(std::string_view text, int largest) {
    // One flag per label from 0 to largest, all cleared, so unnamed labels compare as 0.
    std::vector<std::uint8_t> selected(static_cast<std::size_t>(largest) + 1, 0);
    // The loop runs while start <= size, so a trailing comma yields one last empty item that is
    // skipped. An empty text gives a single empty item, and is accepted with nothing selected.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        const std::string_view item = text.substr(start, comma - start);
        start = comma + 1;
        if (item.empty()) continue;
        // Only the first dash splits the item. For "1--2" the right side is "-2", which bound
        // refuses. A lone "-" selects 0 to largest, and "12-3" is refused because high < low.
        const std::size_t dash = item.find('-');
        long low = 0, high = 0;
        if (dash == std::string_view::npos) {
            auto v = bound(item, largest);
            if (!v) return std::nullopt;
            low = high = *v;
        } else {
            const std::string_view left = item.substr(0, dash), right = item.substr(dash + 1);
            auto l = left.empty() ? std::optional<long>(0) : bound(left, largest);
            auto r = right.empty() ? std::optional<long>(largest) : bound(right, largest);
            if (!l || !r || *r < *l) return std::nullopt;
            low = *l;
            high = *r;
        }
        for (long v = low; v <= high; ++v) selected[static_cast<std::size_t>(v)] = 1;
    }
    return selected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace slicemesh;
    fuzz::FuzzInput<1> in(data, size);
    static constexpr std::array<int, 4> largest_of = {65535, 255, 9, 0};
    const int largest = largest_of[in.options[0] & 3];
    const std::string_view text(reinterpret_cast<const char*>(in.data), in.size);
    // Filling the selection with 7 means any flag the parser leaves unset differs from the
    // reference's 0 or 1.
    std::vector<std::uint8_t> selection(static_cast<std::size_t>(largest) + 1, 7);
    bool accepted = true;
    try {
        parse_range_list(text, largest, selection);
    } catch (const FatalError& e) {
        // A refusal counts only with exactly this message and a trailing newline; any other fatal
        // text ends the run.
        if (e.text() != std::string(bad_range_list_message) + "\n") fuzz::broken("unexpected message");
        accepted = false;
    }
    const auto expected = reference(text, largest);
    // Acceptance must agree both ways. Only then are the selections compared, since a refused list
    // leaves nothing to compare.
    if (accepted != expected.has_value()) fuzz::broken("accepted a list the reference refuses, or the reverse");
    if (accepted && selection != *expected) fuzz::broken("selection differs from the reference");
    return 0;
}
