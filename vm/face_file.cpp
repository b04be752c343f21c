/*
 * Creates one face file per direction and reads a file's trigon records back into a list.
 * Allocation, seek, short-read and close failures become fatal errors.
 */
#include "vm/face_file.h"

#include <new>

#include "base/diagnostics.h"
#include "vm/face_files.h"

namespace slicemesh {

FaceStream open_face_file(std::string_view base, Direction d) {
    std::string name = face_file_name(base, d, 'm');
    FaceStream stream(std::fopen(name.c_str(), "w+b"));
    if (!stream) fatal(name + std::string(vm_file_not_open));
    return stream;
}

void read_face_file(FaceStream stream, TrigonList& list) {
    try {
        // Sizing the vector to count first lets one fread fill it directly. length_error covers
        // counts beyond the vector's maximum size.
        list.records.assign(list.count, TrigonRecord{});
    } catch (const std::bad_alloc&) {
        fatal(trigon_memory_error);
    } catch (const std::length_error&) {
        fatal(trigon_memory_error);
    }
    // The stream may sit at its end after writing, so it is rewound first.
    if (std::fseek(stream.get(), 0, SEEK_SET) != 0) fatal(trigon_read_error);
    if (std::fread(list.records.data(), trigon_size, list.count, stream.get()) != list.count) fatal(trigon_read_error);
    // The close may still write buffered records and fail.
    close_output(stream, trigon_write_error);
}

}  // namespace slicemesh
