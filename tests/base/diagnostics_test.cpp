#include "base/diagnostics.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <new>
#include <string>

#include "tests/support/fatal_text.h"
#include "tests/support/temp_dir.h"

namespace slicemesh {
namespace {

using test::fatal_text;

TEST(Diagnostics, FatalTexts) {
    EXPECT_EQ(fatal_text([] { fatal("no solid object."); }), "no solid object.\n");
    EXPECT_EQ(fatal_text([] { fatal_named("names.txt", "name file not open"); }),
              "names.txt : name file not open.\n");
    EXPECT_EQ(fatal_text([] { fatal_in_slice("d/a.tif", "unexpected end of file."); }),
              "d/a.tif : unexpected end of file.\n");
    EXPECT_EQ(fatal_text([] { gif_fatal("byte write"); }), "byte write error.\n");
    EXPECT_EQ(fatal_text([] {}), "<no error>");
}

TEST(Diagnostics, WarningGoesToStderrAndReturns) {
    testing::internal::CaptureStderr();
    warn_in_slice("d/a.tif", "no end code");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "d/a.tif : no end code (warning).\n");
}

int body_ok(int, char**) { return 0; }
int body_fails(int, char**) { fatal("usage : x"); }

TEST(Diagnostics, RunMainPrintsAndReturnsOne) {
    EXPECT_EQ(run_main(body_ok, 0, nullptr), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_main(body_fails, 0, nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "usage : x\n");
}

// A name with a line feed or an escape sequence must not forge a second message or
// reach the terminal; UTF-8 and other bytes stay as they are.
TEST(Diagnostics, ControlBytesOfNamesArePrintedAsHex) {
    EXPECT_EQ(fatal_text([] { fatal_named("a\nb.txt", "name file not open"); }),
              "a\\x0Ab.txt : name file not open.\n");
    EXPECT_EQ(fatal_text([] { fatal_in_slice("d/\x1B[2Jx\x7F.tif", "file not found."); }),
              "d/\\x1B[2Jx\\x7F.tif : file not found.\n");
    EXPECT_EQ(fatal_text([] { static constexpr char name[] = "a\0b\x1F : VM file not found.";
        fatal(std::string(name, sizeof name - 1)); }),
              "a\\x00b\\x1F : VM file not found.\n");
    EXPECT_EQ(fatal_text([] { fatal_named("caf\xC3\xA9 \\ ~", "file not found"); }),
              "caf\xC3\xA9 \\ ~ : file not found.\n");
    // A usage text is the program's own: its line breaks and tabs are its layout.
    EXPECT_EQ(fatal_text([] { fatal_usage("usage : p a\n\t\t b"); }), "usage : p a\n\t\t b\n");
    testing::internal::CaptureStderr();
    warn_in_slice("s\r.tif", "no end code");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "s\\x0D.tif : no end code (warning).\n");
}

int body_out_of_memory(int, char**) { throw std::bad_alloc(); }

// Memory that no module reported under its own name still ends with a message and 1,
// never with an abort.
TEST(Diagnostics, RunMainReportsStrayMemoryFailures) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_main(body_out_of_memory, 0, nullptr), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "memory allocation error.\n");
}

int body_prints(int, char**) {
    std::fputs("solid\n", stdout);
    return 0;
}

// Standard output is never closed, but output it refused fails the run: a child process
// whose standard output is a full device.
TEST(Diagnostics, RunMainFailsWhenStandardOutputRefusedTheOutput) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    test::TempDir dir;
    const std::string err_path = dir.file("err");
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(open("/dev/full", O_WRONLY), 1);
        dup2(open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        _exit(run_main(body_prints, 0, nullptr));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(test::read_file(err_path), "output write error.\n");
}

}  // namespace
}  // namespace slicemesh
