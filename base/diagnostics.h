#pragma once
// The suite's one failure type and the fixed-text diagnostics every program shares.
// Library code never exits: it throws FatalError, and each program's main prints
// what() on stderr and returns 1.

#include <exception>
#include <string>
#include <string_view>

namespace slicemesh {

// what() is the exact text for stderr, line feed included.
class FatalError : public std::exception {
public:
    explicit FatalError(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }
    const std::string& text() const noexcept { return text_; }

private:
    std::string text_;
};

// Every byte below 0x20 and 0x7F as \xNN (upper-case hex); all other bytes unchanged.
// The diagnostics below pass each of their parts through it.
std::string printable(std::string_view text);

// The last line of defence for memory that a module did not report under its own name.
inline constexpr const char* memory_error = "memory allocation error.";
// Standard output refused output that no writer reported.
inline constexpr const char* output_write_error = "output write error.";

// "message\n"
[[noreturn]] void fatal(std::string_view message);
// "usage\n": a program's own usage text, whose line breaks and tabs are its layout
[[noreturn]] void fatal_usage(std::string_view usage);
// "name : message.\n"
[[noreturn]] void fatal_named(std::string_view name, std::string_view message);
// "path : message\n", path being the slice currently read
[[noreturn]] void fatal_in_slice(std::string_view slice_path, std::string_view message);
// "path : message (warning).\n" on stderr; the run goes on
void warn_in_slice(std::string_view slice_path, std::string_view message);
// While alive, this thread's warnings are appended to held instead of going to stderr, so
// that work done out of order can report them in order.
class HeldWarnings {
public:
    explicit HeldWarnings(std::string& held);
    ~HeldWarnings();
    HeldWarnings(const HeldWarnings&) = delete;
    HeldWarnings& operator=(const HeldWarnings&) = delete;

private:
    std::string* outer_;
};
// "text error.\n"
[[noreturn]] void gif_fatal(std::string_view text);

// Runs a program body: returns its status, or prints a FatalError and returns 1.
// Standard output is flushed first so that output written before the failure survives;
// it is never closed, but a flush it refuses fails a run that would end with 0. Memory
// exhaustion that escaped the modules ends with "memory allocation error.".
int run_main(int (*body)(int, char**), int argc, char** argv);

}  // namespace slicemesh
