// Every installed manual page renders with man-db's checks on and says nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/docs/doc_examples.h"

namespace slicemesh::test {
namespace {

class ManPage : public ::testing::TestWithParam<std::string> {};

TEST_P(ManPage, RendersWithoutWarnings) {
    const std::string page = GetParam();
    ASSERT_TRUE(std::filesystem::exists(page)) << page;
    // Warnings go to standard error; the rendered page itself is looked at below.
    auto [warnings, status] =
        run_shell_line("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l '" + page + "' 2>&1 >/dev/null");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(warnings, "");
    auto [text, text_status] = run_shell_line("LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l '" + page + "' 2>/dev/null");
    EXPECT_EQ(text_status, 0);
    const std::string program = std::filesystem::path(page).stem().string();
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "EXAMPLES"})
        EXPECT_NE(text.find(section), std::string::npos) << section;
    EXPECT_NE(text.find(program + " "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Installed, ManPage, ::testing::ValuesIn(split_paths(SLICEMESH_MAN_PAGES)), [](const auto& info) { return param_name(info.param); });

}  // namespace
}  // namespace slicemesh::test
