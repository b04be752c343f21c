/*
 * Checks extract_trigons against small voxel models. Each model is written as a slice stack, read
 * back as a slice list and turned into six per-direction trigon lists, and is also written as face
 * files when a base name is given. The tests compare the memory and file paths, match the trigons'
 * area and colour to the exposed voxel faces, and check merging of labels by colour, the grey
 * flag, padding of small slices and failures. The last test compares tintconvert's output from the
 * face files with tintfacets run directly on the stack.
 */
#include "surface/extract_trigons.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <tuple>

#include "slicein/slice_list.h"
#include "tests/support/fatal_text.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tiff_writer.h"
#include "tests/support/voxel_model.h"
#include "vm/face_files.h"

namespace slicemesh {
namespace {

using test::fatal_text;
using test::read_file;
using test::run_program;
using test::TempDir;
using test::VoxelModel;

// One label's colour, with one byte per channel as the table and the trigon records store it.
struct Rgb {
    std::uint8_t r, g, b;
};

// Shows exactly the listed labels; the same table goes to extract_trigons in memory and
// to tintfacets as a file.
ColourTable table(const std::map<int, Rgb>& shown) {
    // Labels outside shown keep the table's default entries; each listed label gets shown set to 1
    // and its three channel bytes.
    ColourTable t;
    for (const auto& [v, c] : shown) {
        std::size_t i = static_cast<std::size_t>(v);
        t.shown[i] = 1;
        t.red[i] = c.r;
        t.green[i] = c.g;
        t.blue[i] = c.b;
    }
    return t;
}

// Text form of the same table: a fixed first line, then one "label r g b" line per shown label, so
// tintfacets reads the colours that table() gives extract_trigons.
std::string table_text(const std::map<int, Rgb>& shown) {
    std::string text = "0 255\n";
    for (const auto& [v, c] : shown)
        text += std::to_string(v) + " " + std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + "\n";
    return text;
}

// Packs red into bits 0 to 7, green into 8 to 15 and blue into 16 to 23, so two colours get equal
// keys only when all channels match; {9, 8, 7} gives 9 + 2048 + 458752 = 460809.
int key(const Rgb& c) { return c.r | c.g << 8 | c.b << 16; }

// A stack written to dir, and its slice list.
SliceList stack(const TempDir& dir, const VoxelModel& m) {
    // The names come from the model's write, and the slices are read as 8-bit samples.
    std::string names = m.write(dir.path().string());
    return read_slice_list(dir.path().string(), names, SampleForm::bits8);
}

// Overlapping boxes of labels 1 to 3, a hole at (5, 4, 2), a lone corner voxel of label 2 and one
// voxel of label 9, which the colour table leaves hidden.
VoxelModel mixed_model() {
    VoxelModel m(7, 6, 5);
    m.fill(1, 1, 1, 6, 5, 4, 1);
    m.fill(2, 2, 0, 4, 4, 5, 2);
    m.fill(4, 1, 1, 7, 3, 3, 3);
    m.at(5, 4, 2) = 0;
    m.at(0, 0, 0) = 2;
    m.at(1, 5, 4) = 9;  // not shown
    return m;
}

const std::map<int, Rgb> mixed_colours = {{1, {200, 40, 40}}, {2, {40, 200, 40}}, {3, {40, 40, 200}}};

// Concatenates the records, trigon_size bytes each, in list order, so two lists compare equal only
// with the same records in the same order.
std::string bytes_of(const TrigonList& list) {
    return std::string(reinterpret_cast<const char*>(list.records.data()), list.records.size() * trigon_size);
}

// A std::nullopt base keeps the trigons in memory only. A base name also writes one face file per
// direction, and that file must hold exactly the in-memory records with nothing around them.
TEST(ExtractTrigons, MemoryAndFileSetGiveTheSameTrigons) {
    TempDir dir;
    VoxelModel m = mixed_model();
    SliceList list = stack(dir, m);
    TrigonLists in_memory, from_files;
    bool grey = true;
    extract_trigons(list, table(mixed_colours), std::nullopt, in_memory, grey);
    std::string base = dir.file("obj");
    extract_trigons(list, table(mixed_colours), base, from_files, grey);
    for (Direction d : all_directions) {
        SCOPED_TRACE(suffix(d));
        const std::size_t i = static_cast<std::size_t>(index_of(d));
        EXPECT_GT(in_memory[i].count, 0u);
        EXPECT_EQ(in_memory[i].count, in_memory[i].records.size());
        EXPECT_EQ(from_files[i].count, from_files[i].records.size());
        EXPECT_EQ(bytes_of(from_files[i]), bytes_of(in_memory[i]));
        EXPECT_EQ(read_file(face_file_name(base, d, 'm')), bytes_of(in_memory[i]));
    }
}

// Decodes each trigon to its plane and (u, v) corners and maps the corners back to xyz. The voxel
// behind the centroid must be solid and have the trigon's colour. Areas are summed per direction
// and colour key and must equal the exposed face area the helper counts, with label 9 treated as
// empty.
TEST(ExtractTrigons, TrigonsCoverTheExposedFacesInTheirColours) {
    TempDir dir;
    VoxelModel m = mixed_model();
    TrigonLists lists;
    bool grey = true;
    extract_trigons(stack(dir, m), table(mixed_colours), std::nullopt, lists, grey);
    std::map<std::tuple<int, int>, double> area;
    for (Direction d : all_directions) {
        const int di = index_of(d);
        for (const TrigonRecord& r : lists[static_cast<std::size_t>(di)].records) {
            PlaneTriangle t = decode_plane_triangle(r.data(), d);
            TrigonColour c = trigon_colour(r.data());
            // Byte 17 of every record must be zero here.
            EXPECT_EQ(r[17], 0);
            std::array<std::array<double, 3>, 3> v;
            for (std::size_t k = 0; k < 3; ++k) {
                std::array<int, 3> xyz = corner_xyz<int>(d, t.plane, t.u[k], t.v[k]);
                for (std::size_t a = 0; a < 3; ++a) v[k][a] = xyz[a];
            }
            std::array<double, 3> centroid;
            for (std::size_t a = 0; a < 3; ++a) centroid[a] = (v[0][a] + v[1][a] + v[2][a]) / 3;
            std::array<int, 3> behind = test::voxel_behind(di, t.plane, centroid);
            ASSERT_TRUE(m.inside(behind[0], behind[1], behind[2]));
            const Rgb& want = mixed_colours.at(m.at(behind[0], behind[1], behind[2]));
            EXPECT_EQ(key({c.red, c.green, c.blue}), key(want));
            // Twice the signed area of the (u, v) triangle. A zero value would be a degenerate
            // trigon, and the absolute value over 2 adds to the area total.
            double cross = (t.u[1] - t.u[0]) * (t.v[2] - t.v[0]) - (t.v[1] - t.v[0]) * (t.u[2] - t.u[0]);
            EXPECT_NE(cross, 0.0);
            area[{di, key({c.red, c.green, c.blue})}] += std::fabs(cross) / 2;
        }
    }
    // Only labels in the colour table count as solid, so the hidden label 9 exposes the faces of
    // its neighbours.
    auto solid = [](std::uint8_t v) { return mixed_colours.count(v) != 0; };
    auto colour = [](std::uint8_t v) { return key(mixed_colours.at(v)); };
    EXPECT_EQ(area, test::exposed_faces<int>(m, solid, colour));
}

// A lone voxel needs exactly one unit square of two trigons per direction. Bytes 14 to 16 carry
// its colour, and each face file holds just those two records.
TEST(ExtractTrigons, SingleVoxelGivesOneUnitSquareInEachFile) {
    TempDir dir;
    VoxelModel m(3, 4, 5);
    m.at(2, 1, 3) = 4;
    TrigonLists lists;
    bool grey = true;
    std::string base = dir.file("obj");
    extract_trigons(stack(dir, m), table({{4, {9, 8, 7}}}), base, lists, grey);
    // Plane coordinates in all_directions order mx, px, my, py, mz, pz for the voxel at (2, 1, 3):
    // minus faces lie at the voxel's coordinate and plus faces at coordinate + 1.
    const int planes[6] = {2, 3, 1, 2, 3, 4};
    for (Direction d : all_directions) {
        SCOPED_TRACE(suffix(d));
        const TrigonList& l = lists[static_cast<std::size_t>(index_of(d))];
        ASSERT_EQ(l.count, 2u);
        for (const TrigonRecord& r : l.records) {
            EXPECT_EQ(decode_plane_triangle(r.data(), d).plane, planes[index_of(d)]);
            EXPECT_EQ(key({r[14], r[15], r[16]}), key({9, 8, 7}));
        }
        EXPECT_EQ(std::filesystem::file_size(face_file_name(base, d, 'm')), 36u);
    }
    // The outline's order for one cell (u, v) = (x, y) = (2, 1) in the z planes.
    PlaneTriangle first = decode_plane_triangle(lists[4].records[0].data(), Direction::mz);
    // The first mz trigon of cell (2, 1), which spans u 2 to 3 and v 1 to 2, has corners (3, 2),
    // (2, 2) and (3, 1) in that order.
    EXPECT_EQ(first.u, (std::array<std::uint16_t, 3>{3, 2, 3}));
    EXPECT_EQ(first.v, (std::array<std::uint16_t, 3>{2, 2, 1}));
}

// Two voxels side by side along x. With equal colours their mz faces form one 2 x 1 rectangle of
// two trigons; a one-bit difference in blue keeps two unit squares, four trigons.
TEST(ExtractTrigons, LabelsOfEqualColourMerge) {
    TempDir dir;
    VoxelModel m(2, 1, 1);
    m.at(0, 0, 0) = 1;
    m.at(1, 0, 0) = 2;
    struct Case {
        const char* desc;
        std::map<int, Rgb> colours;
        std::size_t mz_trigons;
    };
    const Case cases[] = {
        {"same colour", {{1, {5, 5, 5}}, {2, {5, 5, 5}}}, 2},
        {"colours differ in one bit", {{1, {5, 5, 5}}, {2, {5, 5, 4}}}, 4},
    };
    SliceList list = stack(dir, m);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        TrigonLists lists;
        bool grey = true;
        extract_trigons(list, table(c.colours), std::nullopt, lists, grey);
        EXPECT_EQ(lists[4].count, c.mz_trigons);
        EXPECT_EQ(lists[0].count, 2u);  // no face between the two solid voxels
    }
}

// grey is passed in and may only be cleared, never set. It is cleared when a shown label that
// occurs in the stack has a colour with unequal channels, even if that label is buried inside
// another.
TEST(ExtractTrigons, GreyModeIsClearedOnlyByShownLabelsThatOccur) {
    VoxelModel m(3, 3, 3);
    m.fill(0, 0, 0, 3, 3, 3, 1);
    m.at(1, 1, 1) = 2;  // hidden inside label 1
    m.at(0, 0, 0) = 3;
    struct Case {
        const char* desc;
        std::map<int, Rgb> colours;
        bool grey_before;
        bool grey_after;
    };
    const Case cases[] = {
        {"all grey", {{1, {7, 7, 7}}, {2, {200, 200, 200}}, {3, {0, 0, 0}}}, true, true},
        {"coloured label inside the object", {{1, {7, 7, 7}}, {2, {200, 200, 201}}, {3, {0, 0, 0}}}, true, false},
        {"coloured label not shown", {{1, {7, 7, 7}}, {3, {0, 0, 0}}}, true, true},
        {"coloured label shown but absent", {{1, {7, 7, 7}}, {3, {0, 0, 0}}, {8, {1, 2, 3}}}, true, true},
        {"never set again", {{1, {7, 7, 7}}}, false, false},
    };
    TempDir dir;
    SliceList list = stack(dir, m);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        TrigonLists lists;
        bool grey = c.grey_before;
        ColourTable t = table(c.colours);
        // Where label 2 is missing from the table, it still gets a non-grey colour while staying
        // unshown, so only the shown flag keeps grey set.
        if (c.colours.count(2) == 0) {  // label 2 coloured but hidden
            t.red[2] = 255;
            t.green[2] = 0;
        }
        extract_trigons(list, t, std::nullopt, lists, grey);
        EXPECT_EQ(grey, c.grey_after);
    }
}

// Slice b is 1 x 1, and the rest of its 2 x 2 area must read as label 0. Whether that padding is
// solid depends only on whether label 0 is shown.
TEST(ExtractTrigons, SmallerSlicesArePaddedWithLabelZero) {
    TempDir dir;
    test::write_tiff(dir.file("a.tif"), 2, 2, {1, 1, 1, 1});
    test::write_tiff(dir.file("b.tif"), 1, 1, {1});
    std::string names = dir.write("names.txt", "a.tif\nb.tif\n");
    SliceList list = read_slice_list(dir.path().string(), names, SampleForm::bits8);
    for (bool zero_shown : {false, true}) {
        SCOPED_TRACE(zero_shown ? "0 shown" : "0 hidden");
        std::map<int, Rgb> colours = {{1, {1, 1, 1}}};
        if (zero_shown) colours[0] = {1, 1, 1};
        TrigonLists lists;
        bool grey = true;
        extract_trigons(list, table(colours), std::nullopt, lists, grey);
        // With 0 shown the padded 2 x 2 x 2 box is one cube: one square per direction.
        // Otherwise slice 1 keeps one voxel, whose pz face sits above the 2 x 2 slab's.
        EXPECT_EQ(lists[5].count, zero_shown ? 2u : 4u + 2u);
    }
}

// Each failure must be reported through the fatal path with its message before any face file
// exists under the base name.
TEST(ExtractTrigons, FailuresComeBeforeAnyFaceFile) {
    TempDir dir;
    struct Case {
        const char* desc;
        int width, height, count;
        std::map<int, Rgb> colours;
        const char* message;
    };
    const Case cases[] = {
        {"nothing shown", 2, 2, 2, {{5, {1, 2, 3}}}, "no solid object.\n"},
        {"wider than 32767", 32768, 1, 1, {{1, {1, 2, 3}}}, "too large stack.\n"},
        {"higher than 32767", 1, 32768, 1, {{1, {1, 2, 3}}}, "too large stack.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        VoxelModel m(c.width, c.height, c.count);
        // Every voxel gets label 1, so only the colour table or the extent decides the failure.
        m.labels.assign(m.labels.size(), 1);
        SliceList list = stack(dir, m);
        TrigonLists lists;
        bool grey = true;
        std::string base = dir.file("obj");
        EXPECT_EQ(fatal_text([&] { extract_trigons(list, table(c.colours), base, lists, grey); }), c.message);
        for (Direction d : all_directions) EXPECT_FALSE(std::filesystem::exists(face_file_name(base, d, 'm')));
    }
}

// The face files written by extract_trigons, converted by tintconvert, must give the same STL
// bytes as tintfacets run on the stack and colour file, both without and with the three scale
// arguments.
TEST(ExtractTrigons, ConvertedFileSetEqualsTintfacetsByteForByte) {
    TempDir dir;
    VoxelModel m = mixed_model();
    // Adds a box of label 4 so that a fourth colour takes part.
    m.fill(0, 3, 3, 3, 6, 5, 4);
    // Distinct colour words, so tintfacets merges exactly what the colour keys merge.
    const std::map<int, Rgb> colours = {{1, {200, 40, 40}}, {2, {40, 200, 40}}, {3, {40, 40, 200}}, {4, {255, 255, 0}}};
    SliceList list = stack(dir, m);
    std::string base = dir.file("obj");
    TrigonLists lists;
    bool grey = true;
    extract_trigons(list, table(colours), base, lists, grey);
    std::string converted = dir.file("converted.stl"), direct = dir.file("direct.stl");
    std::string colour_file = dir.write("colours.txt", table_text(colours));
    for (bool units : {false, true}) {
        SCOPED_TRACE(units ? "with units" : "without units");
        std::vector<std::string> scale = units ? std::vector<std::string>{"0.5", "-3", "1.25"} : std::vector<std::string>{};
        std::vector<std::string> a = {base};
        a.insert(a.end(), scale.begin(), scale.end());
        a.push_back(converted);
        std::vector<std::string> b = {dir.path().string(), dir.file("names.txt"), colour_file};
        b.insert(b.end(), scale.begin(), scale.end());
        b.push_back(direct);
        auto ra = run_program("tintconvert", a);
        auto rb = run_program("tintfacets", b);
        ASSERT_EQ(ra.status, 0) << ra.err;
        ASSERT_EQ(rb.status, 0) << rb.err;
        std::string bytes = read_file(direct);
        // More than the 84-byte header and count of a binary STL, so at least one triangle was
        // written.
        EXPECT_GT(bytes.size(), 84u);
        EXPECT_EQ(read_file(converted), bytes);
    }
}

}  // namespace
}  // namespace slicemesh
