/*
 * Parses mesh files back into points, triangle indices and one RGB colour per triangle, so tests
 * can check written output without relying on the writer. read_ply accepts only the exact header
 * layout it expects and throws std::runtime_error on any mismatch. read_obj first builds a
 * material-to-colour table from the MTL text, then gives each OBJ face the colour of the material
 * in force. Both fill triangles and colours together, one entry per face.
 */
#pragma once
// Small readers of the indexed formats, written from the format descriptions and not from
// the writer: binary little-endian PLY with face colours, and OBJ with its MTL file.

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace slicemesh::test {

// triangles and colours always have equal length; triangle entries are 0-based indices into
// points.
struct IndexedMesh {
    std::vector<std::array<double, 3>> points;
    std::vector<std::array<std::uint32_t, 3>> triangles;
    std::vector<std::array<int, 3>> colours;  // per triangle, 0..255
};

inline IndexedMesh read_ply(const std::string& bytes) {
    const std::size_t end = bytes.find("end_header\n");
    if (bytes.rfind("ply\nformat binary_little_endian 1.0\n", 0) != 0 || end == std::string::npos)
        throw std::runtime_error("not a binary little-endian PLY");
    std::istringstream header(bytes.substr(0, end));
    std::string line;
    std::size_t vertices = 0, faces = 0;
    std::vector<std::string> properties;
    while (std::getline(header, line)) {
        std::istringstream words(line);
        std::string word, kind;
        words >> word;
        if (word == "element") {
            words >> kind;
            (kind == "vertex" ? vertices : faces) = std::stoul(line.substr(line.rfind(' ') + 1));
        } else if (word == "property") {
            properties.push_back(line);
        }
    }
    // Whole property lines are compared in sequence, so their order matters as well as their text.
    const std::vector<std::string> expected = {
        "property float x", "property float y", "property float z", "property list uchar int vertex_indices",
        "property uchar red", "property uchar green", "property uchar blue"};
    if (properties != expected) throw std::runtime_error("unexpected PLY properties");
    // 11 is the length of "end_header\n", so at starts at the first vertex byte.
    std::size_t at = end + 11;
    // A vertex is three 4-byte floats; a face is a count byte, three 4-byte indices and three
    // colour bytes. For example, 8 vertices and 12 faces need 96 + 192 bytes after the header.
    if (bytes.size() != at + 12 * vertices + 16 * faces) throw std::runtime_error("PLY size does not match");
    IndexedMesh m;
    for (std::size_t i = 0; i < vertices; ++i, at += 12) {
        std::array<float, 3> xyz;
        std::memcpy(xyz.data(), bytes.data() + at, 12);
        m.points.push_back({xyz[0], xyz[1], xyz[2]});
    }
    for (std::size_t i = 0; i < faces; ++i, at += 16) {
        if (bytes[at] != 3) throw std::runtime_error("PLY face is not a triangle");
        std::array<std::int32_t, 3> v;
        std::memcpy(v.data(), bytes.data() + at + 1, 12);
        m.triangles.push_back({static_cast<std::uint32_t>(v[0]), static_cast<std::uint32_t>(v[1]),
                               static_cast<std::uint32_t>(v[2])});
        m.colours.push_back({static_cast<unsigned char>(bytes[at + 13]), static_cast<unsigned char>(bytes[at + 14]),
                             static_cast<unsigned char>(bytes[at + 15])});
    }
    return m;
}

// obj and mtl are the two files' texts.
inline IndexedMesh read_obj(const std::string& obj, const std::string& mtl) {
    std::map<std::string, std::array<int, 3>> materials;
    std::istringstream m(mtl);
    std::string line, current;
    while (std::getline(m, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "newmtl") words >> current;
        if (word == "Kd") {
            double r, g, b;
            words >> r >> g >> b;
            // Kd components in 0..1 are scaled to 0..255 and rounded, so 0.5 gives 128.
            materials[current] = {static_cast<int>(r * 255 + 0.5), static_cast<int>(g * 255 + 0.5),
                                  static_cast<int>(b * 255 + 0.5)};
        }
    }
    IndexedMesh mesh;
    std::istringstream o(obj);
    // Faces before any usemtl get -1 in every channel.
    std::array<int, 3> colour{-1, -1, -1};
    while (std::getline(o, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "v") {
            std::array<double, 3> p;
            words >> p[0] >> p[1] >> p[2];
            mesh.points.push_back(p);
        } else if (word == "usemtl") {
            words >> current;
            // at throws std::out_of_range for a material the MTL did not define.
            colour = materials.at(current);
        } else if (word == "f") {
            std::array<std::uint32_t, 3> v;
            words >> v[0] >> v[1] >> v[2];
            // OBJ indices start at 1, and only the first three numbers on the line are read.
            mesh.triangles.push_back({v[0] - 1, v[1] - 1, v[2] - 1});
            mesh.colours.push_back(colour);
        }
    }
    return mesh;
}

}  // namespace slicemesh::test
