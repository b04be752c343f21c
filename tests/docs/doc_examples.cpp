/*
 * Turns documentation pages into runnable shell commands and supplies the helpers the tests use to
 * run and compare them. parse_doc_examples scans a page line by line and tracks whether it is
 * inside a console fence or some other fence. It collects each "$ " command with its "> "
 * continuation lines and its printed lines, then takes a trailing "[N]" line as the exit status.
 * run_shell_line runs one line through popen and captures standard output, while squeeze_blanks,
 * param_name and split_paths normalise printed lines, test names and path lists.
 */
#include "tests/docs/doc_examples.h"

#include <sys/wait.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace slicemesh::test {

namespace {

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// "[N]" with N a decimal number; sets status.
bool status_line(std::string_view line, int& status) {
    // Needs at least one digit between the brackets: "[]" fails the size check, and any non-digit,
    // a sign included, rejects the line.
    if (line.size() < 3 || line.front() != '[' || line.back() != ']') return false;
    std::string_view digits = line.substr(1, line.size() - 2);
    int value = 0;
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + (c - '0');
    }
    status = value;
    return true;
}

}  // namespace

std::vector<std::string> split_paths(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream in(text);
    std::string item;
    // Empty pieces from leading, trailing or doubled '|' are dropped, so "a||b|" gives {"a", "b"}.
    while (std::getline(in, item, '|'))
        if (!item.empty()) items.push_back(item);
    return items;
}

ShellResult run_shell_line(const std::string& line) {
    // Pipelines such as "head -c 6 file" rely on the default action of SIGPIPE.
    std::signal(SIGPIPE, SIG_DFL);
    ShellResult result;
    std::FILE* pipe = popen(line.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = pclose(pipe);
    // When the child ended by a signal, status keeps its default of -1, and a failed popen returns
    // the default result with empty output.
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

std::string param_name(const std::string& path) {
    // For "docs/user guide.md" the stem "user guide" becomes "user_guide".
    std::string name = std::filesystem::path(path).stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

std::string squeeze_blanks(std::string_view line) {
    std::string out;
    bool blank = false;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '\r') {
            // A blank marks a pending space only once something has been written, so leading
            // blanks vanish, and trailing ones vanish because the space is emitted only before a
            // following character; "  a \t b " gives "a b".
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

std::vector<DocCommand> parse_doc_examples(std::string_view page) {
    std::vector<DocCommand> commands;
    std::istringstream in{std::string(page)};
    std::string line;
    bool in_console = false;
    bool in_other_fence = false;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Dropping a trailing CR lets pages with CRLF endings pass the fence and prefix checks.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Any fence line closes whichever block is open, whatever follows it. Only an exact
        // "```console" opens a console block, and any other opener, such as "```sh", starts a
        // block whose lines are skipped.
        if (starts_with(line, "```")) {
            if (in_console) {
                in_console = false;
            } else if (in_other_fence) {
                in_other_fence = false;
            } else if (line == "```console") {
                in_console = true;
            } else {
                in_other_fence = true;
            }
            continue;
        }
        if (!in_console) continue;
        if (starts_with(line, "$ ")) {
            commands.push_back({line.substr(2), {}, 0, number});
        } else if (!commands.empty() && starts_with(line, "> ") && commands.back().lines.empty()) {
            commands.back().text.append(1, '\n').append(line, 2);
        } else if (!commands.empty()) {
            commands.back().lines.push_back(line);
        }
    }
    // The status line is recognised only as the last printed line, after the whole page is read;
    // without one the status stays 0.
    for (DocCommand& c : commands)
        if (!c.lines.empty() && status_line(c.lines.back(), c.status)) c.lines.pop_back();
    return commands;
}

}  // namespace slicemesh::test
