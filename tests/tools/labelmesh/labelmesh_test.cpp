// labelmesh end to end: stacks written by libtiff, every format read back by the test's
// own readers (and STL by admesh), real segmentations from the corpus, the command line.

#include <gtest/gtest.h>
#include <zip.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "mesh/mesh_look.h"
#include "tests/mesh/mesh_check.h"
#include "tests/mesh/stl_facts.h"
#include "tests/support/binary_stl_reader.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tiff_writer.h"
#include "tests/tools/labelmesh/mesh_readers.h"

namespace slicemesh {
namespace {

using test::read_file;
using test::run_program;
using test::TempDir;

// A 16-bit labelled stack with labels 0, 1, 2 and 300 in a fixed random pattern.
struct Stack {
    // 7 × 6 × 5 = 210 voxels.
    int w = 7, h = 6, n = 5;
    std::vector<std::vector<std::uint16_t>> slices;
    std::string dir, names;

    explicit Stack(const TempDir& tmp, unsigned seed = 5) {
        std::mt19937 random(seed);
        const std::uint16_t labels[4] = {0, 1, 2, 300};
        for (int z = 0; z < n; ++z) {
            std::vector<std::uint16_t> s(static_cast<std::size_t>(w * h));
            // Each voxel picks one of four labels from the seeded generator; 300 needs the 16-bit
            // samples.
            for (auto& l : s) l = labels[random() % 4];
            slices.push_back(s);
        }
        dir = (tmp.path() / "slices").string();
        std::filesystem::create_directories(dir);
        test::TiffOptions o;
        o.bits_per_sample = 16;
        // write_stack returns the name-file argument passed as NAMEFILE.
        names = test::write_stack(dir, w, h, slices, o);
    }
    std::uint16_t at(int x, int y, int z) const {
        // Outside the grid reads as label 0, so border faces see empty space.
        if (x < 0 || y < 0 || z < 0 || x >= w || y >= h || z >= n) return 0;
        return slices[static_cast<std::size_t>(z)][static_cast<std::size_t>(y * w + x)];
    }
    // Counts voxels whose label equals any listed label.
    long count(std::initializer_list<int> labels) const {
        long c = 0;
        for (const auto& s : slices)
            for (auto l : s)
                for (int want : labels) c += l == want;
        return c;
    }
};

struct Placement {
    // The defaults are unit voxels at the origin.
    std::array<double, 3> spacing{1, 1, 1}, origin{0, 0, 0};
};

// Checks an indexed mesh read back: closed and 2-manifold by index, exact volume, and every
// facet's voxel behind it solid (one of the labels) with the facet's colour, the voxel in
// front of it not solid.
void expect_indexed_mesh(const test::IndexedMesh& m, const Stack& s, const Placement& place,
                         std::initializer_list<int> solid_labels, const LabelLook& look) {
    const auto solid = [&](std::uint16_t l) {
        for (int want : solid_labels)
            if (l == want) return true;
        return false;
    };
    // Each point, mapped back through origin and spacing, must lie within 1e-4 of the half-voxel
    // lattice; x = −2 with origin −3 and spacing 0.5 gives (1 / 0.5)·2 = 4 half voxels.
    std::vector<std::array<std::int64_t, 3>> half;  // positions in half voxels
    for (const auto& p : m.points) {
        std::array<std::int64_t, 3> h{};
        for (std::size_t a = 0; a < 3; ++a) {
            const double v = (p[a] - place.origin[a]) / place.spacing[a] * 2;
            h[a] = std::llround(v);
            EXPECT_NEAR(v, static_cast<double>(h[a]), 1e-4);
        }
        half.push_back(h);
    }
    std::vector<std::array<int, 3>> normals;
    long wrong_side = 0, wrong_colour = 0;
    for (std::size_t t = 0; t < m.triangles.size(); ++t) {
        const auto& tri = m.triangles[t];
        std::array<double, 3> centre{}, cross{};
        std::array<std::int64_t, 3> u{}, v{};
        for (std::size_t a = 0; a < 3; ++a) {
            // Summing three half-voxel coordinates and dividing by 6 gives the centroid in voxel
            // units.
            for (auto k : tri) centre[a] += static_cast<double>(half[k][a]) / 6;  // voxel units
            u[a] = half[tri[1]][a] - half[tri[0]][a];
            v[a] = half[tri[2]][a] - half[tri[0]][a];
        }
        cross = {static_cast<double>(u[1] * v[2] - u[2] * v[1]), static_cast<double>(u[2] * v[0] - u[0] * v[2]),
                 static_cast<double>(u[0] * v[1] - u[1] * v[0])};
        std::array<int, 3> n{};
        // n keeps only the sign of each cross-product component, with winding taken as the outward
        // direction.
        for (std::size_t a = 0; a < 3; ++a) n[a] = cross[a] > 0 ? 1 : cross[a] < 0 ? -1 : 0;
        normals.push_back(n);
        std::array<int, 3> behind{}, front{};
        for (std::size_t a = 0; a < 3; ++a) {
            // Steps half a voxel back and forward along n from the centroid, then floors. A
            // centroid x of 3.0 with n x = +1 gives behind 2 and front 3.
            behind[a] = static_cast<int>(std::floor(centre[a] - 0.5 * n[a]));
            front[a] = static_cast<int>(std::floor(centre[a] + 0.5 * n[a]));
        }
        const std::uint16_t inner = s.at(behind[0], behind[1], behind[2]);
        const std::uint16_t outer = s.at(front[0], front[1], front[2]);
        if (!solid(inner) || solid(outer)) ++wrong_side;
        const Rgb c = look.colour(inner);
        // The expected colour is that of the label behind the facet.
        if (m.colours[t] != std::array<int, 3>{c.r, c.g, c.b}) ++wrong_colour;
    }
    EXPECT_EQ(wrong_side, 0);
    EXPECT_EQ(wrong_colour, 0);
    const test::MeshFacts f = test::check_mesh(half, m.triangles, normals);
    EXPECT_EQ(f.open_edges, 0);
    EXPECT_EQ(f.crowded_edges, 0);
    EXPECT_EQ(f.same_way_pairs, 0);
    EXPECT_EQ(f.zero_area, 0);
    EXPECT_EQ(f.t_junctions, 0);
    long voxels = 0;
    for (int l : solid_labels) voxels += s.count({l});
    // In half-voxel units one voxel has volume 8, and volume6 is six times the volume, so each
    // solid voxel adds 48.
    EXPECT_EQ(f.volume6, 48 * voxels);
}

std::vector<std::string> place_args(const Placement& p) {
    std::vector<std::string> args;
    // Uses default stream formatting, so 0.5 prints as "0.5" and −3 as "-3".
    const auto text = [](double v) {
        std::ostringstream o;
        o << v;
        return o.str();
    };
    args.push_back("--spacing");
    for (double v : p.spacing) args.push_back(text(v));
    args.push_back("--origin");
    for (double v : p.origin) args.push_back(text(v));
    return args;
}

TEST(Labelmesh, PlyAndObjReadBackClosedWithTheColourOfEachLabel) {
    TempDir tmp;
    const Stack s(tmp);
    // Spacing and origin differ on each axis so that a wrong axis mapping shows up.
    const Placement place{{0.5, 2, 1.25}, {-3, 10, 0.5}};
    for (const std::string ext : {"ply", "obj"}) {
        SCOPED_TRACE(ext);
        const std::string out = tmp.file("mesh." + ext);
        std::vector<std::string> args = place_args(place);
        args.insert(args.end(), {s.dir, s.names, "-o", out});
        const auto r = run_program("labelmesh", args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const test::IndexedMesh m = ext == "ply" ? test::read_ply(read_file(out))
                                                 : test::read_obj(read_file(out), read_file(tmp.file("mesh.mtl")));
        // Without --labels, every nonzero label (1, 2 and 300) is solid.
        expect_indexed_mesh(m, s, place, {1, 2, 300}, LabelLook{});
    }
}

TEST(Labelmesh, StlIsClosedAfterMergingPointsAndAdmeshFindsNothingToRepair) {
    TempDir tmp;
    const Stack s(tmp);
    const std::string out = tmp.file("mesh.stl");
    const auto r = run_program("labelmesh", {s.dir, s.names, "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    // STL stores float32 coordinates, so the volume is checked to within 1 percent, not exactly.
    const test::StlFile stl = test::parse_binary_stl(read_file(out));
    const test::StlFacts f = test::stl_facts(stl);
    EXPECT_EQ(f.open_edges, 0);
    EXPECT_EQ(f.crowded_edges, 0);
    EXPECT_EQ(f.same_way_pairs, 0);
    EXPECT_EQ(f.against_normal, 0);
    const double voxels = static_cast<double>(s.count({1, 2, 300}));
    EXPECT_NEAR(f.volume, voxels, 1e-2 * voxels);
    for (const auto& facet : stl.facets) EXPECT_EQ(facet.attribute, 0);  // no table, no colour words

    // admesh's report must show zero for every kind of repair and for disconnected facets.
    const auto admesh = run_program("/usr/bin/admesh", {out});
    ASSERT_EQ(admesh.status, 0) << admesh.err;
    for (const char* line : {"Degenerate facets     :     0", "Edges fixed           :     0",
                             "Facets removed        :     0", "Facets added          :     0",
                             "Facets reversed       :     0", "Backwards edges       :     0",
                             "Normals fixed         :     0", "Total disconnected facets        :     0"})
        EXPECT_NE(admesh.out.find(line), std::string::npos) << line << "\n" << admesh.out;
}

TEST(Labelmesh, ColourTableGivesStlColourWordsAndHidesLabels) {
    TempDir tmp;
    const Stack s(tmp);
    // 1 red, 2 hidden; 300 lies beyond the table and is never solid with one.
    const std::string colours = tmp.write("colours.txt", "1 255 0 0\n2\n");
    const std::string out = tmp.file("mesh.stl");
    const auto r = run_program("labelmesh", {"--colours", colours, s.dir, s.names, "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    const test::StlFile stl = test::parse_binary_stl(read_file(out));
    // 0x8000 | 0x1F << 10 sets the top bit and the full 5-bit field at bits 10–14, with the two
    // lower fields 0.
    for (const auto& facet : stl.facets) EXPECT_EQ(facet.attribute, 0x8000 | 0x1F << 10);
    // Only label 1 remains solid.
    EXPECT_NEAR(test::stl_facts(stl).volume, static_cast<double>(s.count({1})), 1e-2 * static_cast<double>(s.count({1})));
}

TEST(Labelmesh, PerLabelShellsAreClosedNamedAndAddUpToTheUnion) {
    TempDir tmp;
    const Stack s(tmp);
    // The file names show how names become file names: "../a/b" becomes "_._a_b" and ".hidden"
    // becomes "_hidden", each prefixed by the label and a dash.
    const std::string names = tmp.write("names.txt", "1 liver\n2 ../a/b\n300 .hidden\n");
    const std::string folder = tmp.file("shells");
    const auto r = run_program("labelmesh", {"--per-label", "--names", names, "--format", "ply", s.dir, s.names, "-o", folder});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::pair<std::string, int>> files = {
        {"1-liver.ply", 1}, {"2-_._a_b.ply", 2}, {"300-_hidden.ply", 300}};
    std::size_t seen = 0;
    // The folder must hold exactly the three shells and nothing else.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++seen;
    }
    EXPECT_EQ(seen, files.size());
    for (const auto& [name, label] : files) {
        SCOPED_TRACE(name);
        const test::IndexedMesh m = test::read_ply(read_file(folder + "/" + name));
        // Each shell holds only its own label's voxels, with the default placement.
        expect_indexed_mesh(m, s, {}, {label}, LabelLook{});
    }
}

TEST(Labelmesh, LabelsOptionSelectsTheSolidLabels) {
    TempDir tmp;
    const Stack s(tmp);
    const std::string out = tmp.file("mesh.ply");
    // Among the labels present, 2-299 selects only 2, and 300 is added by the second item.
    const auto r = run_program("labelmesh", {"--labels", "2-299,300", s.dir, s.names, "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    expect_indexed_mesh(test::read_ply(read_file(out)), s, {}, {2, 300}, LabelLook{});
}

// Returns "" when the archive does not open or the entry is absent; the size comes from zip_stat.
std::string zip_entry(const std::string& path, const char* name) {
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!zip) return "";
    std::string text;
    zip_stat_t st;
    if (zip_stat(zip, name, 0, &st) == 0) {
        zip_file_t* f = zip_fopen(zip, name, 0);
        text.resize(st.size);
        if (f) {
            zip_fread(f, text.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_close(zip);
    return text;
}

TEST(Labelmesh, ThreeMfHoldsOneNamedColouredObjectPerLabelAndTheSameBytesEveryRun) {
    TempDir tmp;
    const Stack s(tmp);
    const std::string names = tmp.write("names.txt", "300 bone & <marrow>\n");
    const std::string first = tmp.file("a.3mf"), second = tmp.file("b.3mf");
    ASSERT_EQ(run_program("labelmesh", {"--names", names, s.dir, s.names, "-o", first}).status, 0);
    // Zip times count in two-second steps, so waiting 2.1 s would change the bytes if a time were
    // stored.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));  // a later zip time, were there one
    ASSERT_EQ(run_program("labelmesh", {"--names", names, s.dir, s.names, "-o", second}).status, 0);
    EXPECT_EQ(read_file(first), read_file(second));

    const std::string model = zip_entry(first, "3D/3dmodel.model");
    ASSERT_FALSE(model.empty());
    EXPECT_NE(zip_entry(first, "[Content_Types].xml").find("3dmanufacturing-3dmodel+xml"), std::string::npos);
    EXPECT_NE(zip_entry(first, "_rels/.rels").find("/3D/3dmodel.model"), std::string::npos);
    std::vector<std::string> object_names;
    for (std::size_t at = model.find("<object "); at != std::string::npos; at = model.find("<object ", at + 1)) {
        // Adding 7 skips the characters of ` name="`.
        const std::size_t name = model.find(" name=\"", at) + 7;
        object_names.push_back(model.substr(name, model.find('"', name) - name));
    }
    // Labels 1 and 2 have no line in the name file and get "label N"; &, < and > are written as
    // XML entities.
    EXPECT_EQ(object_names, (std::vector<std::string>{"label 1", "label 2", "bone &amp; &lt;marrow&gt;"}));
    const Rgb c = palette_colour(300);
    char hex[8];
    // The expected colour is label 300's palette colour, written as uppercase #RRGGBB.
    std::snprintf(hex, sizeof hex, "#%02X%02X%02X", c.r, c.g, c.b);
    EXPECT_NE(model.find(std::string("<base name=\"bone &amp; &lt;marrow&gt;\" displaycolor=\"") + hex), std::string::npos);
    EXPECT_EQ(std::count(model.begin(), model.end(), '\n') > 10, true);
}

TEST(Labelmesh, NameFileFormsOfTheOtherPrograms) {
    TempDir tmp;
    const Stack s(tmp);
    // A directory of slices alone, for the listing forms.
    const std::string only = tmp.file("only");
    std::filesystem::create_directories(only);
    // Copies z0000.tif … z0004.tif to s0.tif … s4.tif in a folder with no name file.
    for (int z = 0; z < s.n; ++z) {
        char name[16];
        std::snprintf(name, sizeof name, "z%04d.tif", z);
        std::filesystem::copy_file(s.dir + "/" + name, only + "/s" + std::to_string(z) + ".tif");
    }
    const std::string reference = tmp.file("reference.ply");
    ASSERT_EQ(run_program("labelmesh", {s.dir, s.names, "-o", reference}).status, 0);
    struct Case {
        std::vector<std::string> args;
    };
    const std::vector<Case> cases = {
        {{only, "--n", "-o", tmp.file("n.ply")}},
        {{"--", only, "--n", "-o", tmp.file("dashdash.ply")}},
        {{"-o", tmp.file("first.ply"), only, "-s0.tif s1.tif  s2.tif s3.tif s4.tif"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const auto r = run_program("labelmesh", c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        // The output path either follows a leading "-o" or is the last argument.
        const std::string out = c.args[0] == "-o" ? c.args[1] : c.args[c.args.size() - 1];
        // Each form must give a file byte-identical to the reference.
        EXPECT_EQ(read_file(out), read_file(reference));
    }
}

TEST(Labelmesh, BadCommandLinesAndInputsEndWithOneLine) {
    TempDir tmp;
    const Stack s(tmp);
    const std::string out = tmp.file("x.stl");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // The usage line covers too few arguments, including a missing -o.
    const std::string usage = "usage : labelmesh [options] DIRECTORY NAMEFILE -o OUTPUT (see --help)\n";
    const std::vector<Case> cases = {
        {{}, usage},
        {{s.dir, s.names}, usage},
        {{"--bogus", s.dir, s.names, "-o", out}, "labelmesh: unknown option --bogus\n"},
        {{"--spacing", "1", "0", "1", s.dir, s.names, "-o", out}, "labelmesh: --spacing: must be a number greater than 0\n"},
        {{"--labels", "5-3", s.dir, s.names, "-o", out}, "bad range list.\n"},
        {{"--labels", "7", s.dir, s.names, "-o", out}, "no solid object.\n"},
        {{s.dir, s.names, "-o", tmp.file("x.txt")}, tmp.file("x.txt") + " : unknown output format (use --format stl, ply, obj or 3mf).\n"},
        {{s.dir, tmp.file("missing.txt"), "-o", out}, tmp.file("missing.txt") + " : name file not open.\n"},
        {{s.dir, s.names, "-o", tmp.file("no/such/folder.stl")}, tmp.file("no/such/folder.stl") + " : output file not open.\n"},
        // A folder where a label-name file is expected reads as a missing file, not an empty one.
        {{"--names", tmp.path().string(), s.dir, s.names, "-o", out}, tmp.path().string() + " : file not open.\n"},
        {{"--names", tmp.file("missing.txt"), s.dir, s.names, "-o", out}, tmp.file("missing.txt") + " : file not open.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        const auto r = run_program("labelmesh", c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    // A broken slice gets the reader's message, as in the other programs.
    const std::string broken = tmp.write("broken.tif", "II*\0garbage");
    const auto mine = run_program("labelmesh", {tmp.path().string(), "-broken.tif", "-o", out});
    // The same slice read by plainfacets, with range list "1-", must give the same error text.
    const auto theirs = run_program("plainfacets", {tmp.path().string(), "-broken.tif", "1-"});
    EXPECT_EQ(mine.status, 1);
    EXPECT_EQ(mine.err, theirs.err);

    const auto help = run_program("labelmesh", {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("labelmesh [options] DIRECTORY NAMEFILE -o OUTPUT"), std::string::npos);
    EXPECT_EQ(run_program("labelmesh", {"--version"}).out, "labelmesh 1.0\n");
}

TEST(Labelmesh, StlWarnsWhereFloat32CannotHoldTheSeparatingMove) {
    TempDir tmp;
    // Two voxels touching along an edge beyond x = 32768, where float32 steps are wider
    // than twice the move.
    const int w = 40002;
    // One slice of two rows. The voxels at x 40000 in row 0 and x 40001 in row 1 share only an
    // edge along z.
    std::vector<std::vector<std::uint16_t>> slices(1, std::vector<std::uint16_t>(static_cast<std::size_t>(w) * 2));
    // Beyond 32768, float32 holds steps of 2^-8, which is too coarse for the separating move, per
    // the comment above.
    slices[0][40000] = 1;
    slices[0][static_cast<std::size_t>(w) + 40001] = 1;
    const std::string dir = tmp.file("wide");
    std::filesystem::create_directories(dir);
    test::TiffOptions o;
    o.bits_per_sample = 16;
    const std::string names = test::write_stack(dir, w, 2, slices, o);
    const auto stl = run_program("labelmesh", {dir, names, "-o", tmp.file("wide.stl")});
    EXPECT_EQ(stl.status, 0);
    EXPECT_EQ(stl.err,
              "labelmesh: warning: at 4 points where voxels touch only along an edge or at a corner, float32 cannot "
              "hold the separating move: the STL is not 2-manifold there; use --format ply, obj or 3mf.\n");
    const auto ply = run_program("labelmesh", {dir, names, "-o", tmp.file("wide.ply")});
    EXPECT_EQ(ply.status, 0);
    // PLY output meets no such limit, so it prints no warning.
    EXPECT_EQ(ply.err, "");
}

// The three real segmentations: closed and outward STL with the volume of all labels,
// and an exact, closed PLY.
TEST(Labelmesh, RealStacksGiveClosedOutwardMeshesOfTheirVolume) {
    for (const std::string name : {"ct-organs", "carbonate-rock", "bat-cochlea"}) {
        SCOPED_TRACE(name);
        const std::string stack = std::string(SLICEMESH_SHARED_DIR) + "/corpus/stacks/" + name;
        // Without the corpus the test is skipped, not failed.
        if (!std::filesystem::exists(stack)) GTEST_SKIP() << "no corpus at " << stack;
        const std::string meta = read_file(stack + "/meta.json");
        const std::size_t shape = meta.find("\"shape\": ["), background = meta.find("\"background_voxels\": ");
        ASSERT_NE(shape, std::string::npos);
        ASSERT_NE(background, std::string::npos);
        double n = 0, h = 0, w = 0, empty = 0;
        // Shape is read in the order count, height, width.
        ASSERT_EQ(std::sscanf(meta.c_str() + shape, "\"shape\": [%lf, %lf, %lf]", &n, &h, &w), 3);
        ASSERT_EQ(std::sscanf(meta.c_str() + background, "\"background_voxels\": %lf", &empty), 1);
        // The solid voxel count is all voxels minus the background ones.
        const double voxels = n * h * w - empty;
        TempDir tmp;
        const std::string stl = tmp.file("mesh.stl");
        const auto r = run_program("labelmesh", {stack + "/slices", stack + "/names.txt", "-o", stl});
        ASSERT_EQ(r.status, 0) << r.err;
        const test::StlFacts f = test::stl_facts(test::parse_binary_stl(read_file(stl)));
        EXPECT_EQ(f.open_edges, 0);
        EXPECT_EQ(f.crowded_edges, 0);
        EXPECT_EQ(f.same_way_pairs, 0);
        EXPECT_EQ(f.against_normal, 0);
        // Tolerance is 1e-4 of the volume for these large stacks.
        EXPECT_NEAR(f.volume, voxels, 1e-4 * voxels);
    }
}

}  // namespace
}  // namespace slicemesh
