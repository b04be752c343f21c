/*
 * Turns a 16-bit labelled slice stack into closed shells in STL, PLY, OBJ or 3MF. run builds the
 * table of solid labels from the range list and colour table, reads the names, picks the format
 * and loads every slice into a LabelVolume. MeshRun then lists the solid labels that occur and
 * writes either their union to one file or one shell per label into a folder. MeshRun keeps
 * references to the volume, solid table, look and progress, so these must outlive it.
 * run_labelmesh turns running out of memory into the fatal memory message.
 */
#include "tools/labelmesh/labelmesh.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "base/diagnostics.h"
#include "mesh/label_volume.h"
#include "mesh/mesh_3mf.h"
#include "mesh/mesh_files.h"
#include "mesh/shell_mesh.h"
#include "slicein/colour_table.h"
#include "slicein/slice_list.h"
#include "surface/bit_plane_stack.h"
#include "surface/range_list.h"
#include "tools/labelmesh/labelmesh_options.h"
#include "tools/labelmesh/progress.h"

namespace slicemesh {

namespace {

// Reads lines of a value and a name, skipping blank lines; the name is the rest of the line
// without its surrounding whitespace, and a later line for the same value replaces the earlier
// one, so "7  left lobe \r" gives names[7] = "left lobe".
std::map<int, std::string> read_names(const std::string& path) {
    // A folder opens as a stream on some systems and reads as an empty file.
    std::error_code ec;
    std::ifstream in(path);
    if (!in || std::filesystem::is_directory(path, ec)) fatal_named(path, "file not open");
    std::map<int, std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        long value = 0;
        if (!(words >> value)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;  // blank line
            fatal_named(path, "bad name line");
        }
        // Values outside the 16-bit label range end the program rather than wrap.
        if (value < 0 || value > 65535) fatal_named(path, "bad label value");
        std::string name;
        std::getline(words >> std::ws, name);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
        names[static_cast<int>(value)] = name;
    }
    return names;
}

// A name fit for a file name: no '/' or '\', no control bytes, no leading '.'.
std::string file_safe(const std::string& name) {
    // Each forbidden byte becomes one '_', so the length is kept; "../x" becomes ".._x", and then
    // its leading dot gives "_._x".
    std::string out;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        out += (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) ? '_' : c;
    }
    if (!out.empty() && out.front() == '.') out.front() = '_';
    return out;
}

std::optional<MeshFormat> format_of_extension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // The extension is compared in lower case, so "OUT.STL" gives stl; any other extension, or
    // none, gives no format.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".stl") return MeshFormat::stl;
    if (ext == ".ply") return MeshFormat::ply;
    if (ext == ".obj") return MeshFormat::obj;
    if (ext == ".3mf") return MeshFormat::threemf;
    return std::nullopt;
}

// Meshes the solid labels of one volume, either as a union or one shell per label, and adds up the
// STL points that float32 could not separate.
class MeshRun {
public:
    MeshRun(const LabelmeshOptions& o, const LabelVolume& volume, const std::vector<std::uint8_t>& solid,
            const LabelLook& look, MeshFormat format, Progress& progress)
        : volume_(volume), solid_(solid), look_(look), format_(format), progress_(progress) {
        place_.spacing = o.spacing;
        place_.origin = o.origin;
        // All 65536 labels are scanned in ascending order; a label is kept only when it is solid
        // and its bounding box in the volume is not empty, so labels_ is ascending.
        for (int l = 0; l < 65536; ++l)
            if (solid[static_cast<std::size_t>(l)] && !volume.box_of(static_cast<std::uint16_t>(l)).empty())
                labels_.push_back(static_cast<std::uint16_t>(l));
    }

    bool empty() const { return labels_.empty(); }

    void write_union(const std::string& path) {
        if (format_ == MeshFormat::threemf) {
            // A 3MF object must be closed by itself: one object per label's own shell.
            ThreeMfWriter writer(labels_, place_, look_);
            for (std::size_t i = 0; i < labels_.size(); ++i) {
                progress_.show("meshing label", static_cast<long>(i), static_cast<long>(labels_.size()));
                writer.add_object(labels_[i], label_shell(labels_[i]));
            }
            writer.finish(path);
            return;
        }
        // For the other formats the box is the union of the listed labels' boxes, and one shell is
        // built over the full solid table.
        VoxelBox box;
        for (std::uint16_t l : labels_) box.unite(volume_.box_of(l));
        write(build_shell_mesh(volume_, solid_, box, stage_progress()), path);
    }

    void write_per_label(const std::string& folder) {
        std::error_code error;
        // Any error code is ignored; the directory test that follows decides, so an existing
        // folder passes.
        std::filesystem::create_directories(folder, error);
        if (!std::filesystem::is_directory(folder)) fatal_named(folder, "folder not made");
        for (std::size_t i = 0; i < labels_.size(); ++i) {
            progress_.show("meshing label", static_cast<long>(i), static_cast<long>(labels_.size()));
            const std::uint16_t l = labels_[i];
            // The file name is the value, and when the label has a non-empty name, a dash and the
            // cleaned name: label 7 named "left/lobe" gives 7-left_lobe.stl.
            std::string name = std::to_string(l);
            if (look_.has_name(l) && !look_.name(l).empty()) {
                name += '-';
                name += file_safe(look_.name(l));
            }
            const std::string path = (std::filesystem::path(folder) / (name + "." + format_extension(format_))).string();
            const Mesh mesh = label_shell(l);
            if (format_ == MeshFormat::threemf) {
                // Per label, a 3MF file is a writer with a list of just that label.
                ThreeMfWriter writer({l}, place_, look_);
                writer.add_object(l, mesh);
                writer.finish(path);
            } else {
                write(mesh, path);
            }
        }
    }

    long collapsed() const { return collapsed_; }

private:
    Mesh label_shell(std::uint16_t l) {
        // The table is cleared before one entry is set, so each shell sees only its own label as
        // solid, within that label's own box.
        std::fill(own_.begin(), own_.end(), 0);
        own_[l] = 1;
        return build_shell_mesh(volume_, own_, volume_.box_of(l), stage_progress());
    }

    MeshProgress stage_progress() {
        // The callback captures this, so it is valid only while the MeshRun lives.
        return [this](const char* stage, long done, long total) { progress_.show(stage, done, total); };
    }

    void write(const Mesh& mesh, const std::string& path) {
        // Only the STL writer reports collapsed points; 3MF does nothing here because
        // ThreeMfWriter writes it.
        switch (format_) {
            case MeshFormat::stl: collapsed_ += write_mesh_stl(mesh, place_, look_, path).collapsed; break;
            case MeshFormat::ply: write_mesh_ply(mesh, place_, look_, path); break;
            case MeshFormat::obj: write_mesh_obj(mesh, place_, look_, path); break;
            case MeshFormat::threemf: break;
        }
    }

    const LabelVolume& volume_;
    const std::vector<std::uint8_t>& solid_;
    const LabelLook& look_;
    MeshFormat format_;
    Progress& progress_;
    MeshPlacement place_;
    std::vector<std::uint16_t> labels_;            // the solid labels that occur, ascending
    std::vector<std::uint8_t> own_ = std::vector<std::uint8_t>(65536);  // solid table of one label
    long collapsed_ = 0;
};

int run(const LabelmeshOptions& o) {
    std::vector<std::uint8_t> solid(65536);
    // The solid table has one entry per 16-bit label, filled from the range list with 65535 as the
    // largest label.
    parse_range_list(o.labels, 65535, solid);
    std::optional<ColourTable> table;
    if (o.colours) {
        table = read_colour_table(*o.colours);
        // With a colour table, only labels 0 to 255 that the table shows stay solid; every label
        // above 255 is cleared.
        for (int l = 0; l < 65536; ++l)
            if (l > 255 || !table->shown[static_cast<std::size_t>(l)]) solid[static_cast<std::size_t>(l)] = 0;
    }
    const LabelLook look(table, o.names ? read_names(*o.names) : std::map<int, std::string>{});

    // An explicit --format wins over the extension; with --per-label the output is a folder, so an
    // unknown extension falls back to stl there.
    std::optional<MeshFormat> format = o.format ? o.format : format_of_extension(o.output);
    if (!format) {
        if (!o.per_label) fatal_named(o.output, "unknown output format (use --format stl, ply, obj or 3mf)");
        format = MeshFormat::stl;
    }

    const SliceList list = read_slice_list(o.directory, o.name_file, SampleForm::bits16);
    Progress progress(!o.quiet);
    LabelVolume volume({list.width, list.height, list.count});
    // Slices are added in stack order, z from 0 to count - 1.
    for (int z = 0; z < list.count; ++z) {
        progress.show("reading slice", z, list.count);
        volume.add_slice(read_tiff_slice16(list.paths[static_cast<std::size_t>(z)]));
    }
    MeshRun meshes(o, volume, solid, look, *format, progress);
    // The run ends when no selected label occurs anywhere in the volume.
    if (meshes.empty()) fatal("no solid object.");
    if (o.per_label)
        meshes.write_per_label(o.output);
    else
        meshes.write_union(o.output);
    // The progress line is ended first, so the warning starts on a line of its own.
    progress.finish();
    if (meshes.collapsed() > 0)
        std::fprintf(stderr,
                     "labelmesh: warning: at %ld points where voxels touch only along an edge or at a corner, "
                     "float32 cannot hold the separating move: the STL is not 2-manifold there; "
                     "use --format ply, obj or 3mf.\n",
                     meshes.collapsed());
    return 0;
}

}  // namespace

// Returns 0 without a run when --help or --version was answered; std::bad_alloc thrown anywhere in
// run becomes the fatal memory message.
int run_labelmesh(int argc, char** argv) {
    const std::optional<LabelmeshOptions> options = parse_labelmesh_options(argc, argv);
    if (!options) return 0;
    try {
        return run(*options);
    } catch (const std::bad_alloc&) {
        fatal(memory_message);
    }
}

}  // namespace slicemesh
