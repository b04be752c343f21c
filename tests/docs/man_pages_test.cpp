// Every installed manual page renders with man-db's checks on and says nothing.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/docs/doc_examples.h"

namespace slicemesh::test {
namespace {

// Runs a shell line and returns what it printed and its exit status.
std::pair<std::string, int> shell(const std::string& line) {
    std::string output;
    std::FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr) return {"popen failed", -1};
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    int status = pclose(pipe);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

class ManPage : public ::testing::TestWithParam<std::string> {};

TEST_P(ManPage, RendersWithoutWarnings) {
    const std::string page = GetParam();
    ASSERT_TRUE(std::filesystem::exists(page)) << page;
    // Warnings go to standard error; the rendered page itself is looked at below.
    auto [warnings, status] =
        shell("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l '" + page + "' 2>&1 >/dev/null");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(warnings, "");
    auto [text, text_status] = shell("LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l '" + page + "' 2>/dev/null");
    EXPECT_EQ(text_status, 0);
    const std::string program = std::filesystem::path(page).stem().string();
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "EXAMPLES"})
        EXPECT_NE(text.find(section), std::string::npos) << section;
    EXPECT_NE(text.find(program + " "), std::string::npos);
}

std::string page_name(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = std::filesystem::path(info.param).stem().string();
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Installed, ManPage, ::testing::ValuesIn(split_paths(SLICEMESH_MAN_PAGES)), page_name);

}  // namespace
}  // namespace slicemesh::test
