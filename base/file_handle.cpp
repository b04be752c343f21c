/*
 * Opens input streams, refusing directories, and closes output streams, turning a failed close
 * into a fatal error.
 */
#include "base/file_handle.h"

#include <filesystem>
#include <system_error>

#include "base/diagnostics.h"

namespace slicemesh {

FileHandle open_input(const std::string& path, const char* mode) {
    FileHandle file(std::fopen(path.c_str(), mode));
    std::error_code ec;
    // If is_directory fails, it sets ec and returns false, so the opened file is kept.
    if (file && std::filesystem::is_directory(path, ec)) file.reset();
    return file;
}

void close_output(FileHandle& file, std::string_view message) {
    // release() leaves the handle empty, so the file is closed only here, even when fatal throws.
    if (std::fclose(file.release()) != 0) fatal(message);
}

}  // namespace slicemesh
