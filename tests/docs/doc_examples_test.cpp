// Runs every worked example of the documentation pages against the built programs and
// checks what each command prints and its exit status, so the pages stay true.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/docs/doc_examples.h"
#include "tests/support/temp_dir.h"

namespace slicemesh::test {
namespace {

std::vector<std::string> squeezed_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(squeeze_blanks(line));
    return lines;
}

// Runs one command with sh in work, the built programs first on the PATH, the C locale,
// no standard input; standard error joins standard output.
ShellResult run_command(const TempDir& root, const std::filesystem::path& work, const std::string& command) {
    TempDir::write_at(root.file("command.sh"), command + "\n");
    return run_shell_line("cd '" + work.string() + "' && PATH='" + SLICEMESH_BIN_DIR + "':\"$PATH\" LC_ALL=C sh '" +
                          root.file("command.sh") + "' </dev/null 2>&1");
}

TEST(DocExamples, ParsesCommandsOutputsAndStatus) {
    const std::string page =
        "text\n```console\n$ echo a\na\n$ false\n[1]\n$ printf 'x\\n' |\n> cat\nx\n```\n"
        "```sh\n$ not run\n```\n$ not in a block\n";
    std::vector<DocCommand> c = parse_doc_examples(page);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].text, "echo a");
    EXPECT_EQ(c[0].lines, std::vector<std::string>{"a"});
    EXPECT_EQ(c[0].status, 0);
    EXPECT_EQ(c[0].line_number, 3);
    EXPECT_EQ(c[1].text, "false");
    EXPECT_TRUE(c[1].lines.empty());
    EXPECT_EQ(c[1].status, 1);
    EXPECT_EQ(c[2].text, "printf 'x\\n' |\ncat");
    EXPECT_EQ(c[2].lines, std::vector<std::string>{"x"});
}

TEST(DocExamples, SqueezesBlanks) {
    EXPECT_EQ(squeeze_blanks("   256   256 "), "256 256");
    EXPECT_EQ(squeeze_blanks("a\t b"), "a b");
    EXPECT_EQ(squeeze_blanks(""), "");
}

class DocPage : public ::testing::TestWithParam<std::string> {};

// All commands of a page share one fresh directory, in which examples/ is the source
// tree's examples folder; the pages write their results beside it.
TEST_P(DocPage, ExamplesPrintWhatThePageSays) {
    const std::filesystem::path page = GetParam();
    const std::vector<DocCommand> commands = parse_doc_examples(read_file(page.string()));
    ASSERT_FALSE(commands.empty()) << page << " has no worked example";
    TempDir root;
    const std::filesystem::path work = root.path() / "work";
    std::filesystem::create_directory(work);
    std::filesystem::create_directory_symlink(std::filesystem::path(SLICEMESH_SOURCE_DIR) / "examples",
                                              work / "examples");
    for (const DocCommand& c : commands) {
        SCOPED_TRACE(page.filename().string() + ":" + std::to_string(c.line_number) + ": $ " + c.text);
        ShellResult r = run_command(root, work, c.text);
        EXPECT_EQ(r.status, c.status) << r.output;
        std::vector<std::string> expected;
        for (const std::string& line : c.lines) expected.push_back(squeeze_blanks(line));
        EXPECT_EQ(squeezed_lines(r.output), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, DocPage, ::testing::ValuesIn(split_paths(SLICEMESH_DOC_PAGES)), [](const auto& info) { return param_name(info.param); });

}  // namespace
}  // namespace slicemesh::test
