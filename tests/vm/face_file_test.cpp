/*
 * Checks that VM face files hold what the memory sink holds and that each file failure ends the
 * program with a fixed message. FileTrigonSink writes each direction's trigons to its own stream
 * and only counts them while writing. read_face_file then takes over that stream and fills the
 * list's records. open_face_file names each file base.<suffix>_m and empties any file already
 * there. Failures to open, read, seek, close or write each end the program with one fixed line.
 */
#include "vm/face_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/fatal_text.h"
#include "tests/support/limited_stream.h"
#include "tests/support/temp_dir.h"
#include "vm/trigon_sink.h"

namespace slicemesh {
namespace {

using test::fatal_text;
using test::read_file;
using test::TempDir;

// Joins the raw bytes of every record in list order, which is exactly what a face file holding
// that list must contain.
std::string bytes_of(const std::vector<TrigonRecord>& records) {
    std::string s;
    for (const TrigonRecord& r : records) s.append(reinterpret_cast<const char*>(r.data()), r.size());
    return s;
}

// Sends the same trigons to both sinks: per direction i, i trigons in plane 10 + i.
void feed(auto& sink, int direction) {
    sink.set_plane(10 + direction);
    // Direction index n gives n trigons, so index 0 writes none and leaves an empty file; the last
    // argument differs per trigon, for example 0x20406 when k is 1.
    for (int k = 0; k < direction; ++k) sink(k, k + 1, k + 2, 40000, 0, 65535, 0x10203 * (k + 1));
}

// Each direction gets the same input in both sinks: memory fills records at once, while the file
// sink leaves records empty until read back.
TEST(FaceFileSet, FileSetHoldsTheSameTrigonsAsMemory) {
    TempDir dir;
    std::string base = dir.file("obj");
    std::array<TrigonList, 6> in_memory, through_files;
    std::array<FaceStream, 6> streams;
    MemoryTrigonSink memory;
    FileTrigonSink files;
    for (Direction d : all_directions) {
        std::size_t i = static_cast<std::size_t>(index_of(d));
        memory.start_direction(in_memory[i]);
        feed(memory, index_of(d));
        streams[i] = open_face_file(base, d);
        files.start_direction(through_files[i], streams[i].get());
        feed(files, index_of(d));
        EXPECT_TRUE(through_files[i].records.empty());  // only counted while writing
    }
    // Called once, after all six directions are written and before any file is read back.
    files.finish();
    for (Direction d : all_directions) {
        std::size_t i = static_cast<std::size_t>(index_of(d));
        SCOPED_TRACE(suffix(d));
        // The stream is moved into read_face_file, which fills records; the count must equal the
        // direction's index, from 0 to 5.
        read_face_file(std::move(streams[i]), through_files[i]);
        EXPECT_EQ(through_files[i].count, i);
        EXPECT_EQ(through_files[i].records, in_memory[i].records);
        // All six files exist, the empty mx one included, each 18 bytes per trigon.
        std::string name = base + "." + std::string(suffix(d)) + "_m";
        EXPECT_EQ(read_file(name), bytes_of(in_memory[i].records));
    }
}

TEST(FaceFileSet, ExistingFilesAreTruncated) {
    TempDir dir;
    // One hundred bytes are already at the name that the pz file will use.
    std::string name = dir.write("obj.pz_m", std::string(100, 'x'));
    { FaceStream s = open_face_file(dir.file("obj"), Direction::pz); }
    // The stream closed at the end of the inner block, so the size is read after the file is shut.
    EXPECT_EQ(std::filesystem::file_size(name), 0u);
}

TEST(FaceFileSet, RefusedNamesSayVmFileNotOpen) {
    TempDir dir;
    struct Case {
        const char* desc;
        std::string base;
    };
    const Case cases[] = {
        {"missing directory", dir.file("no/such/dir/obj")},
        {"component too long for the file system", dir.file(std::string(300, 'n'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desc);
        // The message is the full file name, then " : VM file not open."; a base ending in obj
        // with direction my gives obj.my_m in the message.
        EXPECT_EQ(fatal_text([&] { open_face_file(c.base, Direction::my); }), c.base + ".my_m : VM file not open.\n");
    }
}

TEST(FaceFileSet, LongBaseNamesWork) {
    TempDir dir;
    // The base lies inside long_directory's deep path; only the file's creation is checked.
    std::string base = (test::long_directory(dir) / "obj").string();
    FaceStream s = open_face_file(base, Direction::mx);
    EXPECT_TRUE(std::filesystem::exists(base + ".mx_m"));
}

TEST(FaceFileSet, ReadBackErrors) {
    TempDir dir;
    {
        SCOPED_TRACE("fewer records than counted");
        FaceStream s = open_face_file(dir.file("obj"), Direction::mx);
        TrigonRecord r = make_trigon(1, 2, 3, 4, 5, 6, 7, 8);
        std::fwrite(r.data(), 1, r.size(), s.get());
        TrigonList list;
        // One 18-byte record is written, but the count of 2 asks for 36 bytes, so reading runs
        // short.
        list.count = 2;
        EXPECT_EQ(fatal_text([&] { read_face_file(std::move(s), list); }), "trigon data read error.\n");
    }
    {
        SCOPED_TRACE("stream that cannot be positioned");
        // A cookie stream without a seek function refuses every move.
        FaceStream s(fopencookie(nullptr, "r", cookie_io_functions_t{}));
        TrigonList list;
        // A count of 1 makes the reader need the position that this stream refuses.
        list.count = 1;
        EXPECT_EQ(fatal_text([&] { read_face_file(std::move(s), list); }), "trigon data read error.\n");
    }
    {
        SCOPED_TRACE("no trigons");
        FaceStream s = open_face_file(dir.file("empty"), Direction::px);
        TrigonList list;
        // A fresh list read from a newly made empty file ends with no records and no fatal
        // message.
        read_face_file(std::move(s), list);
        EXPECT_TRUE(list.records.empty());
    }
    {
        SCOPED_TRACE("close that fails");
        // The records were read, but the close, which may still write, failed.
        cookie_io_functions_t io{};
        // Every seek succeeds at position 0, so only the close fails, and that failure is reported
        // as a write error, not a read error.
        io.seek = [](void*, off64_t* at, int) { return *at = 0, 0; };
        io.close = [](void*) { return -1; };
        FaceStream s(fopencookie(nullptr, "r", io));
        TrigonList list;
        EXPECT_EQ(fatal_text([&] { read_face_file(std::move(s), list); }), "trigon data write error.\n");
    }
}

TEST(FileTrigonSink, FailedWriteIsReported) {
    // The stream takes 59 bytes: three whole 18-byte records and 5 bytes of a fourth; five records
    // need 90 bytes, and the error shows at finish, not at the sink call.
    test::LimitedStream disk(18 * 3 + 5);
    TrigonList list;
    FileTrigonSink sink;
    sink.start_direction(list, disk.stream());
    for (int k = 0; k < 5; ++k) sink(0, 0, 1, 0, 0, 1, 0);
    EXPECT_EQ(fatal_text([&] { sink.finish(); }), "trigon data write error.\n");
}

}  // namespace
}  // namespace slicemesh
