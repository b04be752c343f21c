#pragma once
// Worked examples as the documentation pages write them, so that the tests can run them.
//
// A fenced block whose info string is "console" is a shell session: a line starting with
// "$ " is a command, a line starting with "> " continues the command before it, and the
// lines up to the next command are what it prints (standard output and standard error
// together). A last line "[N]" states an exit status N other than 0.

#include <string>
#include <string_view>
#include <vector>

namespace slicemesh::test {

struct DocCommand {
    std::string text;               // the shell command, continuation lines joined by '\n'
    std::vector<std::string> lines; // what it prints
    int status = 0;                 // its exit status
    int line_number = 0;            // line of the "$ " in the page, for messages
};

// Every command of every console block of a page, in page order.
std::vector<DocCommand> parse_doc_examples(std::string_view page);

// The paths of a list that the build joins with '|'.
std::vector<std::string> split_paths(const std::string& text);

// What a shell line printed on standard output, and its exit status (-1 when it did not
// exit normally).
struct ShellResult {
    std::string output;
    int status = -1;
};
ShellResult run_shell_line(const std::string& line);

// A test name from a file path: its stem, with every character other than a letter or
// digit made '_'.
std::string param_name(const std::string& path);

// A printed line as the comparison sees it: runs of blanks become one space, and blanks
// at either end go, so that column alignment (od, wc) does not matter.
std::string squeeze_blanks(std::string_view line);

}  // namespace slicemesh::test
