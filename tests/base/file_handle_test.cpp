#include "base/file_handle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tests/support/fatal_text.h"
#include "tests/support/temp_dir.h"

namespace slicemesh {
namespace {

// A stream whose close fails, as a close on a full network file system does.
std::FILE* stream_failing_close() {
    cookie_io_functions_t io{};
    io.write = [](void*, const char*, std::size_t size) -> ssize_t { return static_cast<ssize_t>(size); };
    io.close = [](void*) { return -1; };
    return fopencookie(nullptr, "w", io);
}

TEST(FileHandle, FailedCloseOfAnOutputIsReported) {
    FileHandle failing(stream_failing_close());
    ASSERT_TRUE(failing);
    EXPECT_EQ(test::fatal_text([&] { close_output(failing, "STL trailer write error."); }),
              "STL trailer write error.\n");
    EXPECT_FALSE(failing);  // closed all the same

    test::TempDir dir;
    FileHandle fine(std::fopen(dir.file("a").c_str(), "w"));
    EXPECT_EQ(test::fatal_text([&] { close_output(fine, "x"); }), "<no error>");
}

// A directory opens on this system and would read as an empty file.
TEST(FileHandle, DirectoryIsNoInput) {
    test::TempDir dir;
    EXPECT_FALSE(open_input(dir.path().string(), "rb"));
    EXPECT_FALSE(open_input(dir.file("missing"), "rb"));
    dir.write("a", "x");
    EXPECT_TRUE(open_input(dir.file("a"), "rb"));
}

}  // namespace
}  // namespace slicemesh
