/*
 * Starts a built program as a child with fork and execv, its standard input, output and error each
 * joined to the parent by a pipe. The parent feeds stdin_text through a non-blocking pipe while
 * polling both output pipes, so neither side stalls on a full pipe while the other waits. Once
 * both output pipes reach end of file, it closes standard input if still open, reaps the child and
 * records its exit status, or 128 plus the signal number.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace slicemesh::test {

std::string program_path(const std::string& program) {
    // A name with any slash, such as "/bin/sh", is used as given.
    if (program.find('/') != std::string::npos) return program;
    return std::string(SLICEMESH_BIN_DIR) + "/" + program;
}

namespace {
void make_pipe(int fds[2]) {
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
}
}  // namespace

ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& stdin_text, const std::vector<std::string>& env) {
    std::string path = program_path(program);
    std::vector<std::string> argv_text;
    argv_text.push_back(path);
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of argv_text, which must outlive execv; execv needs the closing
    // null pointer.
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    int in[2], out[2], err[2];
    make_pipe(in);
    make_pipe(out);
    make_pipe(err);
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    // In the child the pipe ends go onto descriptors 0, 1 and 2 and all six originals are closed;
    // a copy of in[1] left open here would keep the child's input from ever reaching end of file.
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        // Applied only in the child after fork, so the test process keeps its own environment.
        for (const std::string& e : env) {
            const std::size_t equals = e.find('=');
            if (equals == std::string::npos)
                unsetenv(e.c_str());
            else
                setenv(e.substr(0, equals).c_str(), e.c_str() + equals + 1, 1);
        }
        execv(path.c_str(), argv.data());
        // Reached only if execv fails; _exit skips destructors and stdio buffers copied from the
        // parent.
        _exit(127);
    }
    close(in[0]);
    // Closing the parent's write ends of both output pipes is what lets a read return 0 once the
    // child is done.
    close(out[1]);
    close(err[1]);
    // A child that stops reading early must not kill the test with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);

    ProgramResult result;
    std::size_t written = 0;
    int in_fd = in[1];
    // Empty input is closed at once so the child sees end of file; otherwise non-blocking writes
    // keep a full pipe from stalling the loop.
    if (stdin_text.empty()) {
        close(in_fd);
        in_fd = -1;
    } else {
        fcntl(in_fd, F_SETFL, O_NONBLOCK);
    }
    int out_fd = out[0], err_fd = err[0];
    char buffer[65536];
    // Only the output pipes keep the loop going; input still unwritten when both close is closed
    // after the loop.
    while (out_fd >= 0 || err_fd >= 0) {
        pollfd fds[3];
        int n = 0;
        // The poll set is rebuilt each pass from the descriptors still open.
        if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
        if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
        if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
        if (poll(fds, static_cast<nfds_t>(n), -1) < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("poll failed");
        }
        for (int i = 0; i < n; ++i) {
            if (fds[i].revents == 0) continue;
            int fd = fds[i].fd;
            if (fd == in_fd) {
                // Partial writes advance written; the next writable event sends the rest.
                ssize_t k = write(in_fd, stdin_text.data() + written, stdin_text.size() - written);
                if (k > 0) written += static_cast<std::size_t>(k);
                // A write error other than EAGAIN, such as EPIPE once the child has closed its
                // input, drops the rest of the text and closes the pipe.
                if (k < 0 && errno != EAGAIN) written = stdin_text.size();
                if (written == stdin_text.size()) {
                    close(in_fd);
                    in_fd = -1;
                }
                continue;
            }
            ssize_t k = read(fd, buffer, sizeof buffer);
            if (k > 0) {
                (fd == out_fd ? result.out : result.err).append(buffer, static_cast<std::size_t>(k));
            } else if (k == 0 || errno != EINTR) {
                close(fd);
                (fd == out_fd ? out_fd : err_fd) = -1;
            }
        }
    }
    if (in_fd >= 0) close(in_fd);
    int wstatus = 0;
    // Retried when a signal interrupts the wait.
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    else if (WIFSIGNALED(wstatus)) result.status = 128 + WTERMSIG(wstatus);
    return result;
}

}  // namespace slicemesh::test
