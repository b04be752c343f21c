#pragma once
// Runs of a program under the thread settings the threaded tests compare: the output must
// be the same bytes whatever SLICEMESH_THREADS says, failures included.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace slicemesh::test {

// One thread first (the reference), then several, more than the machine has, unset (all
// hardware threads), and values that are ignored in favour of the default.
inline const std::vector<std::string> kThreadSettings = {
    "SLICEMESH_THREADS=1", "SLICEMESH_THREADS=2", "SLICEMESH_THREADS=3", "SLICEMESH_THREADS=8",
    "SLICEMESH_THREADS",   "SLICEMESH_THREADS=0", "SLICEMESH_THREADS=x", "SLICEMESH_THREADS=-2",
};

// Runs program with setting in its environment and files it writes limited to `blocks`
// of ulimit -f; the signal of a file grown too large is ignored, so the write that
// crosses the limit fails instead.
inline ProgramResult run_with_file_limit(const std::string& program, const std::vector<std::string>& args,
                                         const std::string& stdin_text, int blocks, const std::string& setting) {
    std::vector<std::string> sh = {"-c", "trap '' XFSZ; ulimit -f " + std::to_string(blocks) + " && exec \"$@\"", "sh",
                                   program_path(program)};
    sh.insert(sh.end(), args.begin(), args.end());
    return run_program("/bin/sh", sh, stdin_text, {setting});
}

// Runs program (which writes to standard output) under every setting; each must succeed
// silently with the same bytes. Returns one thread's output.
inline std::string same_output_for_every_setting(const std::string& program, const std::vector<std::string>& args,
                                                 const std::string& stdin_text) {
    std::string reference;
    for (const std::string& setting : kThreadSettings) {
        SCOPED_TRACE(setting);
        const ProgramResult r = run_program(program, args, stdin_text, {setting});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        if (setting == kThreadSettings.front())
            reference = r.out;
        else
            EXPECT_TRUE(r.out == reference) << "the output differs from one thread's";
    }
    return reference;
}

// Runs program, writing to the file `output`, under every setting with that file limited
// to `blocks`: each must fail with the same write error and leave the same bytes, a
// strict prefix of `whole` (the output without a limit).
inline void same_failure_for_every_setting(const std::string& program, const std::vector<std::string>& args,
                                           const std::string& output, const std::string& stdin_text,
                                           const std::string& whole, int blocks) {
    std::string reference_bytes, reference_err;
    for (const std::string& setting : kThreadSettings) {
        SCOPED_TRACE(setting);
        const ProgramResult r = run_with_file_limit(program, args, stdin_text, blocks, setting);
        EXPECT_EQ(r.status, 1);
        const std::string bytes = read_file(output);
        if (setting == kThreadSettings.front()) {
            reference_bytes = bytes;
            reference_err = r.err;
            EXPECT_TRUE(r.err == "bytes write error.\n" || r.err == "byte write error.\n") << r.err;
            EXPECT_GT(bytes.size(), 0u);
            EXPECT_LT(bytes.size(), whole.size());
            EXPECT_EQ(whole.compare(0, bytes.size(), bytes), 0);
        } else {
            EXPECT_EQ(r.err, reference_err);
            EXPECT_TRUE(bytes == reference_bytes) << bytes.size() << " bytes, not " << reference_bytes.size();
        }
    }
}

}  // namespace slicemesh::test
