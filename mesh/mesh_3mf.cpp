/*
 * Builds a 3MF package in memory and writes it as a zip. The constructor starts the model document
 * with one base material per label. Each add_object appends an object whose pindex points at its
 * label's material. finish closes the resources, adds a build item per object and zips three
 * fixed-name entries. Calls go in this order: constructor, add_object any number of times, then
 * finish once. model_ is the only text carried between them and is only ever appended to.
 */
#include "mesh/mesh_3mf.h"

#include <zip.h>

#include <algorithm>
#include <charconv>

#include "base/diagnostics.h"
#include "mesh/mesh_files.h"

namespace slicemesh {

namespace {

constexpr const char* content_types =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"model\" ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/>"
    "</Types>\n";
// The relationship target must match the name finish gives the model entry.
constexpr const char* relationships =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
    "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/>"
    "</Relationships>\n";

// Escapes the four characters that would break an attribute value and drops every byte below 0x20,
// so control characters never reach the XML; bytes of 0x80 and above pass through, keeping UTF-8
// names whole.
std::string xml_text(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:
                if (static_cast<unsigned char>(c) >= 0x20) out += c;
        }
    }
    return out;
}

void put_number(std::string& out, double v) {
    char text[32];
    // std::to_chars without a precision gives the shortest text that reads back as the same double
    // (0.1 stays 0.1), which fits easily in 32 chars.
    auto end = std::to_chars(text, text + sizeof text, v).ptr;
    out.append(text, end);
}

// Two uppercase hex digits, high nibble first: 200 gives C8.
void put_hex(std::string& out, std::uint8_t v) {
    constexpr const char* digits = "0123456789ABCDEF";
    out += digits[v >> 4];
    out += digits[v & 15];
}

}  // namespace

ThreeMfWriter::ThreeMfWriter(const std::vector<std::uint16_t>& labels, const MeshPlacement& place, const LabelLook& look)
    : place_(place), look_(look), labels_(labels) {
    model_ =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<model unit=\"millimeter\" xml:lang=\"en-US\" "
        "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n"
        " <resources>\n  <basematerials id=\"1\">\n";
    for (std::uint16_t label : labels_) {
        const Rgb c = look_.colour(label);
        model_ += "   <base name=\"" + xml_text(look_.name(label)) + "\" displaycolor=\"#";
        put_hex(model_, c.r);
        put_hex(model_, c.g);
        put_hex(model_, c.b);
        model_ += "\"/>\n";
    }
    model_ += "  </basematerials>\n";
}

void ThreeMfWriter::add_object(std::uint16_t label, const Mesh& mesh) {
    // The label's position in labels_ is its material's pindex, so the label is expected to be
    // among the constructor's labels.
    const auto index = std::find(labels_.begin(), labels_.end(), label) - labels_.begin();
    // Ids start at 2 because the material group takes id 1; objects_ numbers objects in order of
    // adding, matching the ids finish lists under build.
    model_ += "  <object id=\"" + std::to_string(2 + objects_++) + "\" type=\"model\" name=\"" +
              xml_text(look_.name(label)) + "\" pid=\"1\" pindex=\"" + std::to_string(index) +
              "\">\n   <mesh>\n    <vertices>\n";
    for (const MeshVertex& v : mesh.vertices) {
        model_ += "     <vertex x=\"";
        // Coordinates are in half voxels and place_.at turns them into millimetres: half 3 with
        // spacing 0.5 and origin 0 gives 0.75.
        put_number(model_, place_.at(0, v.point[0]));
        model_ += "\" y=\"";
        put_number(model_, place_.at(1, v.point[1]));
        model_ += "\" z=\"";
        put_number(model_, place_.at(2, v.point[2]));
        model_ += "\"/>\n";
    }
    model_ += "    </vertices>\n    <triangles>\n";
    for (const MeshTriangle& t : mesh.triangles) {
        // The triangles use the mesh's own vertex indices, which hold because the vertices were
        // written in mesh order just above.
        model_ += "     <triangle v1=\"" + std::to_string(t.v[0]) + "\" v2=\"" + std::to_string(t.v[1]) + "\" v3=\"" +
                  std::to_string(t.v[2]) + "\"/>\n";
    }
    model_ += "    </triangles>\n   </mesh>\n  </object>\n";
}

void ThreeMfWriter::finish(const std::string& path) {
    model_ += " </resources>\n <build>\n";
    // One build item per object, ids 2 through objects_ + 1.
    for (int i = 0; i < objects_; ++i) model_ += "  <item objectid=\"" + std::to_string(2 + i) + "\"/>\n";
    model_ += " </build>\n</model>\n";

    int error = 0;
    // ZIP_TRUNCATE replaces any existing file at path; libzip writes the entries only when
    // zip_close runs.
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) fatal_named(path, output_not_open_message);
    const struct {
        const char* name;
        const char* data;
        std::size_t size;
    } entries[] = {
        {"[Content_Types].xml", content_types, std::char_traits<char>::length(content_types)},
        {"_rels/.rels", relationships, std::char_traits<char>::length(relationships)},
        {"3D/3dmodel.model", model_.data(), model_.size()},
    };
    bool ok = true;
    for (const auto& e : entries) {
        // With freep 0, libzip neither copies nor frees these buffers and reads them during
        // zip_close, so model_ must stay unchanged until then.
        zip_source_t* source = zip_source_buffer(zip, e.data, e.size, 0);
        const zip_int64_t index = source ? zip_file_add(zip, e.name, source, ZIP_FL_ENC_UTF_8) : -1;
        // A source that zip_file_add did not take is freed here; once added, the archive owns it.
        if (index < 0) {
            if (source) zip_source_free(source);
            ok = false;
            break;
        }
        // 1 January 2020, 00:00, in DOS form: no clock and no time zone reaches the file.
        constexpr zip_uint16_t dos_time = 0, dos_date = (2020 - 1980) << 9 | 1 << 5 | 1;
        // A fixed time and date and a fixed deflate level make the bytes depend only on the
        // meshes; && stops at the first failing call.
        ok = ok && zip_file_set_dostime(zip, static_cast<zip_uint64_t>(index), dos_time, dos_date, 0) == 0 &&
             zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6) == 0;
    }
    if (!ok) {
        zip_discard(zip);
        fatal_named(path, output_write_message);
    }
    // When zip_close fails the archive is still open, so it is discarded before the program ends.
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        fatal_named(path, output_write_message);
    }
}

}  // namespace slicemesh
