#pragma once
// The one owner of C streams: a handle that closes its file when it goes away.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace slicemesh {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens path for reading. A directory opens on some systems and then reads as an empty
// file; it is refused here, so that it gets the message of a missing file.
FileHandle open_input(const std::string& path, const char* mode);

// Closes an output file. The close writes what the stream still buffers and may fail
// (a full disk on a network file system, a quota): then the run ends with message.
void close_output(FileHandle& file, std::string_view message);

}  // namespace slicemesh
