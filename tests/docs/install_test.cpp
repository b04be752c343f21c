// `cmake --install` puts every program this build has, and its manual page, under the
// prefix, and nothing else among the programs.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/docs/doc_examples.h"
#include "tests/support/temp_dir.h"

namespace slicemesh::test {
namespace {

// Installs the build into a fresh temporary prefix using the CMake executable the build recorded.
// It then checks each listed program for an owner-executable binary in bin and a man1 page
// byte-identical to its docs/man source.
TEST(Install, PutsEveryBuiltProgramAndItsManualPageUnderThePrefix) {
    TempDir prefix;
    // Standard error is joined to the output so that a failing install shows its messages in the
    // assertion.
    ShellResult r = run_shell_line(std::string("'") + SLICEMESH_CMAKE_COMMAND + "' --install '" + SLICEMESH_BUILD_DIR +
                                   "' --prefix '" + prefix.path().string() + "' 2>&1");
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<std::string> programs = split_paths(SLICEMESH_BUILT_PROGRAMS);
    ASSERT_FALSE(programs.empty());
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        const auto binary = prefix.path() / "bin" / program;
        ASSERT_TRUE(std::filesystem::exists(binary));
        EXPECT_NE(std::filesystem::status(binary).permissions() & std::filesystem::perms::owner_exec,
                  std::filesystem::perms::none);
        const auto page = prefix.path() / "share" / "man" / "man1" / (program + ".1");
        ASSERT_TRUE(std::filesystem::exists(page));
        EXPECT_EQ(read_file(page.string()),
                  read_file((std::filesystem::path(SLICEMESH_SOURCE_DIR) / "docs" / "man" / (program + ".1")).string()));
    }
    // Together with the per-program checks above, an equal entry count shows that bin holds
    // nothing beyond the listed programs.
    std::size_t installed = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(prefix.path() / "bin")) ++installed;
    EXPECT_EQ(installed, programs.size());
}

}  // namespace
}  // namespace slicemesh::test
