/*
 * Parses the labelmesh command line with CLI11. Options are read up to the first positional
 * argument, and everything after it is left for DIRECTORY, NAMEFILE and an optional trailing -o.
 * Help and version are printed, and no options are returned. Every parse error becomes one fatal
 * line beginning "labelmesh: ". A --format word is turned into a MeshFormat only when the option
 * was given.
 */
#include "tools/labelmesh/labelmesh_options.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <vector>

#include "base/diagnostics.h"

namespace slicemesh {

namespace {

constexpr const char* description =
    "labelmesh [options] DIRECTORY NAMEFILE -o OUTPUT\n\n"
    "Closed, outward triangle meshes of a labelled slice stack, for printing, CAD and analysis.\n"
    "The stack is named as for the other programs (DIRECTORY and a name file, an inline list \"-a.tif b.tif\",\n"
    "or a directory listing \"-\", \"--r\", \"--n\", \"--rn\"); from DIRECTORY on every argument is taken as it\n"
    "stands, except -o OUTPUT. Every facet is counter-clockwise seen from outside, no vertex lies inside another\n"
    "facet's edge, and the volume equals the voxel count times the voxel volume.\n"
    "Without a colour table, labels take the palette colour hue = frac(label * 0.618034), saturation 0.65,\n"
    "value 0.95.";

// "a\nb" gives "labelmesh: a".
std::string fail_line(const std::string& what) {
    // CLI11 messages are one line already; keep the first.
    return "labelmesh: " + what.substr(0, what.find('\n'));
}

}  // namespace

// Every format has its own case; the last return is reached only for a value outside the enum.
const char* format_extension(MeshFormat f) {
    switch (f) {
        case MeshFormat::stl: return "stl";
        case MeshFormat::ply: return "ply";
        case MeshFormat::obj: return "obj";
        case MeshFormat::threemf: return "3mf";
    }
    return "stl";
}

std::optional<LabelmeshOptions> parse_labelmesh_options(int argc, char** argv) {
    LabelmeshOptions o;
    CLI::App app(description, "labelmesh");
    app.set_version_flag("--version", labelmesh_version);
    // prefix_command stops option parsing at the first positional argument and leaves it and
    // everything after it in remaining(), so a NAMEFILE such as "-" or "--n" is not taken as an
    // option.
    app.prefix_command();
    const std::map<std::string, MeshFormat> formats{
        {"stl", MeshFormat::stl}, {"ply", MeshFormat::ply}, {"obj", MeshFormat::obj}, {"3mf", MeshFormat::threemf}};
    std::string format;
    // Each of the three spacing values must read as a number greater than 0; text that does not
    // parse is refused as well.
    const CLI::Validator positive(
        [](std::string& text) {
            double v = 0;
            return CLI::detail::lexical_cast(text, v) && v > 0 ? std::string() : "must be a number greater than 0";
        },
        "> 0");
    auto output = app.add_option("-o,--output", o.output,
                                 "the mesh file; with --per-label a folder, made when missing, of one file per label");
    app.add_option("--labels", o.labels, "the solid labels, as a range list such as 1-3,7,10- (default 1-65535)");
    app.add_option("--colours", o.colours,
                   "colour table: labels 0..255 it shows are solid, in its colours (STL: colour words)");
    app.add_option("--names", o.names, "lines \"value name\": names for objects and per-label file names");
    app.add_flag("--per-label", o.per_label, "one closed shell per label, each in its own file <value>[-<name>].<ext>");
    auto format_option = app.add_option("--format", format, "stl, ply, obj or 3mf (default: from OUTPUT's extension)")
                             ->check(CLI::IsMember({"stl", "ply", "obj", "3mf"}));
    app.add_option("--spacing", o.spacing, "X Y Z: the physical size of a voxel (default 1 1 1)")
        ->check(positive);
    app.add_option("--origin", o.origin, "X Y Z: the physical position of the stack's first corner (default 0 0 0)");
    app.add_flag("--quiet", o.quiet, "no progress report");

    std::vector<std::string> tail;
    try {
        app.parse(argc, argv);
        tail = app.remaining();
    } catch (const CLI::CallForHelp& e) {
        std::fputs(app.help().c_str(), stdout);
        return std::nullopt;
    } catch (const CLI::CallForVersion& e) {
        std::printf("%s\n", labelmesh_version);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        fatal(fail_line(e.what()));
    }
    // A leading "--" is dropped; otherwise a first word longer than one byte that starts with '-'
    // is an unknown option, while a lone "-" is kept as DIRECTORY.
    if (!tail.empty() && tail.front() == "--")
        tail.erase(tail.begin());
    else if (!tail.empty() && tail.front().size() > 1 && tail.front()[0] == '-')
        fatal("labelmesh: unknown option " + tail.front());
    if (tail.size() < 2) fatal_usage(labelmesh_usage);
    o.directory = tail[0];
    o.name_file = tail[1];

    // After NAMEFILE only the output may follow.
    std::vector<std::string> rest(tail.begin() + 2, tail.end());
    if (!rest.empty()) {
        CLI::App after("labelmesh", "labelmesh");
        std::string late;
        after.add_option("-o,--output", late);
        try {
            std::reverse(rest.begin(), rest.end());  // CLI11 takes a reversed vector
            after.parse(rest);
        } catch (const CLI::ParseError& e) {
            fatal(fail_line(e.what()));
        }
        // -o before and after the positionals together is fatal, and a late -o alone sets the
        // output.
        if (!late.empty() && output->count() > 0) fatal("labelmesh: --output given twice");
        if (!late.empty()) o.output = late;
    }
    if (o.output.empty()) fatal_usage(labelmesh_usage);
    // IsMember limits the word to the four keys of formats, so at finds it.
    if (format_option->count() > 0) o.format = formats.at(format);
    return o;
}

}  // namespace slicemesh
