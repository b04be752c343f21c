#pragma once
// The command line of labelmesh. Options come first; DIRECTORY and NAMEFILE are taken
// as they stand (so NAMEFILE may be "-", "--n" or "-a.tif b.tif"), and -o OUTPUT may
// come before or after them.

#include <array>
#include <optional>
#include <string>

namespace slicemesh {

enum class MeshFormat { stl, ply, obj, threemf };

struct LabelmeshOptions {
    std::string directory;
    std::string name_file;
    std::string output;
    std::string labels = "1-65535";
    std::optional<std::string> colours;
    std::optional<std::string> names;
    bool per_label = false;
    std::optional<MeshFormat> format;  // none: from OUTPUT
    std::array<double, 3> spacing{1, 1, 1};
    std::array<double, 3> origin{0, 0, 0};
    bool quiet = false;
};

inline constexpr const char* labelmesh_version = "labelmesh 1.0";
inline constexpr const char* labelmesh_usage = "usage : labelmesh [options] DIRECTORY NAMEFILE -o OUTPUT (see --help)";

// The options, or nothing when --help or --version has been answered on standard output.
// Bad command lines end the program with one line.
std::optional<LabelmeshOptions> parse_labelmesh_options(int argc, char** argv);

// The extension of a format, without the dot.
const char* format_extension(MeshFormat f);

}  // namespace slicemesh
