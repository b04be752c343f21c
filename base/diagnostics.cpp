#include "base/diagnostics.h"

#include <cstdio>
#include <new>
#include <stdexcept>

namespace slicemesh {

namespace {
// Names come from files and command lines: their control bytes must not reach the
// terminal as they are (a forged message, an escape sequence). The last part is the
// fixed ending with its line feed.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    std::size_t left = parts.size();
    for (std::string_view part : parts) text += --left == 0 ? std::string(part) : printable(part);
    return text;
}

// The last output goes out before the status is decided: a stream that refused it
// makes the run a failure.
bool standard_output_ok() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }
}  // namespace

std::string printable(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) {
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

void fatal(std::string_view message) { throw FatalError(joined({message, "\n"})); }

void fatal_usage(std::string_view usage) { throw FatalError(std::string(usage) + "\n"); }

void fatal_named(std::string_view name, std::string_view message) {
    throw FatalError(joined({name, " : ", message, ".\n"}));
}

void fatal_in_slice(std::string_view slice_path, std::string_view message) {
    throw FatalError(joined({slice_path, " : ", message, "\n"}));
}

namespace {
thread_local std::string* held_warnings = nullptr;
}

HeldWarnings::HeldWarnings(std::string& held) : outer_(held_warnings) { held_warnings = &held; }
HeldWarnings::~HeldWarnings() { held_warnings = outer_; }

void warn_in_slice(std::string_view slice_path, std::string_view message) {
    std::string text = joined({slice_path, " : ", message, " (warning).\n"});
    if (held_warnings != nullptr)
        *held_warnings += text;
    else
        std::fputs(text.c_str(), stderr);
}

void gif_fatal(std::string_view text) { throw FatalError(joined({text, " error.\n"})); }

int run_main(int (*body)(int, char**), int argc, char** argv) {
    const char* failure = nullptr;
    std::string text;
    try {
        int status = body(argc, argv);
        if (standard_output_ok()) return status;
        failure = output_write_error;
    } catch (const FatalError& e) {
        text = e.text();
    } catch (const std::bad_alloc&) {
        failure = memory_error;
    } catch (const std::length_error&) {
        failure = memory_error;
    }
    if (failure != nullptr) {
        // Building a message may need memory; these texts need none.
        std::fflush(stdout);
        std::fputs(failure, stderr);
        std::fputc('\n', stderr);
        return 1;
    }
    std::fflush(stdout);
    std::fputs(text.c_str(), stderr);
    return 1;
}

}  // namespace slicemesh
