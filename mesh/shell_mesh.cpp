#include "mesh/shell_mesh.h"

#include <cassert>

#include "mesh/doubled_edges.h"
#include "mesh/face_rects.h"
#include "mesh/line_points.h"
#include "mesh/rect_triangles.h"
#include "mesh/vertex_index.h"
#include "mesh/vertex_sheets.h"

namespace slicemesh {

namespace {

class ShellBuilder {
public:
    ShellBuilder(const LabelVolume& volume, const std::vector<std::uint8_t>& solid, Mesh& mesh)
        : volume_(volume), solid_(solid), extent_(volume.extent()), table_(sheet_table()), mesh_(mesh) {}

    void add_rect(const FaceRect& r, const LinePoints& lines) {
        rect_ = &r;
        a_ = r.dir / 2;
        points_.clear();
        sides_.bottom.clear();
        sides_.right.clear();
        sides_.top.clear();
        sides_.left.clear();
        sides_.bottom_b.clear();
        sides_.top_b.clear();
        // bottom: along b at c0; right: along c at b1; top: along b at c1; left: along c at b0.
        side(lines, b_axis(a_), r.b0, r.c0, r.b0, r.b1, sides_.bottom, &sides_.bottom_b);
        side(lines, c_axis(a_), r.b1, r.c0, r.c0, r.c1, sides_.right, nullptr);
        side(lines, b_axis(a_), r.b1, r.c1, r.b1, r.b0, sides_.top, &sides_.top_b);
        side(lines, c_axis(a_), r.b0, r.c1, r.c1, r.c0, sides_.left, nullptr);
        triangles_.clear();
        triangulate_rect(sides_, triangles_);
        // Counter-clockwise in (b, c) faces +a; a minus face turns the other way.
        const bool plus = r.dir & 1;
        for (const auto& t : triangles_) {
            const std::uint32_t v0 = points_[static_cast<std::size_t>(t[0])];
            const std::uint32_t v1 = points_[static_cast<std::size_t>(t[plus ? 1 : 2])];
            const std::uint32_t v2 = points_[static_cast<std::size_t>(t[plus ? 2 : 1])];
            mesh_.triangles.push_back({{v0, v1, v2}, r.label, r.dir});
        }
    }

private:
    // Adds the points of one side, from (b, c) along axis to coordinate to: the start
    // corner, the corners of other rectangles between, and the end corner.
    void side(const LinePoints& lines, int axis, int b, int c, int from, int to, std::vector<int>& out,
              std::vector<int>* b_of) {
        const bool along_b = axis == b_axis(a_);
        out.push_back(point(b, c));
        if (b_of) b_of->push_back(b);
        std::array<int, 3> p = lattice(b, c);
        lines.between(axis, p, from, to, [&](int t) {
            out.push_back(along_b ? point(t, c) : point(b, t));
            if (b_of) b_of->push_back(t);
        });
        out.push_back(along_b ? point(to, c) : point(b, to));
        if (b_of) b_of->push_back(along_b ? to : b);
    }

    std::array<int, 3> lattice(int b, int c) const {
        std::array<int, 3> p{};
        p[static_cast<std::size_t>(a_)] = rect_->plane;
        p[static_cast<std::size_t>(b_axis(a_))] = b;
        p[static_cast<std::size_t>(c_axis(a_))] = c;
        return p;
    }

    // Bit i of the result: block voxel i around lattice point p is solid.
    int config_at(const std::array<int, 3>& p) const {
        const int x = p[0], y = p[1], z = p[2];
        int config = 0;
        if (x > 0 && y > 0 && z > 0 && x < extent_.width && y < extent_.height && z < extent_.count) {
            for (int i = 0; i < 4; ++i) {
                const std::uint16_t* row = volume_.row(y - 1 + (i & 1), z - 1 + (i >> 1)) + x - 1;
                config |= (solid_[row[0]] ? 1 : 0) << (2 * i);
                config |= (solid_[row[1]] ? 2 : 0) << (2 * i);
            }
            return config;
        }
        for (int i = 0; i < 8; ++i)
            if (solid_at(x - 1 + (i & 1), y - 1 + ((i >> 1) & 1), z - 1 + ((i >> 2) & 1))) config |= 1 << i;
        return config;
    }

    bool solid_at(int x, int y, int z) const {
        if (x < 0 || y < 0 || z < 0 || x >= extent_.width || y >= extent_.height || z >= extent_.count) return false;
        return solid_[volume_.label(x, y, z)] != 0;
    }

    // The vertex of this rectangle's sheet at lattice point (b, c); returns its index in
    // points_. All sheets of a point are numbered when the point is first met.
    int point(int b, int c) {
        const std::array<int, 3> p = lattice(b, c);
        const std::uint64_t key = static_cast<std::uint64_t>(p[0]) << 42 | static_cast<std::uint64_t>(p[1]) << 21 |
                                  static_cast<std::uint64_t>(p[2]);
        const auto found = vertices_.find_or_add(
            key, [&] { return static_cast<std::uint8_t>(config_at(p)); },
            [](std::uint8_t config) -> std::uint32_t { return sheet_table().count[config]; });
        const std::size_t config = found.config;
        if (found.added) {
            for (int s = 0; s < table_.count[config]; ++s) {
                MeshVertex v{{2 * p[0], 2 * p[1], 2 * p[2]}, {}};
                if (table_.count[config] > 1) {
                    const int octant = table_.octant[config][static_cast<std::size_t>(s)];
                    for (std::size_t k = 0; k < 3; ++k) v.lean[k] = static_cast<std::int8_t>((octant >> k) & 1 ? 1 : -1);
                }
                mesh_.vertices.push_back(v);
                pinched_.push_back(table_.pinched[config]);
            }
        }
        // The rectangle's cell at the point: the one toward its inside.
        const int ob = b < rect_->b1 ? 1 : 0, oc = c < rect_->c1 ? 1 : 0;
        const int sheet = table_.sheet[config][static_cast<std::size_t>(face_slot(a_, ob, oc))];
        assert(sheet >= 0);
        points_.push_back(found.index + static_cast<std::uint32_t>(sheet));
        return static_cast<int>(points_.size()) - 1;
    }

public:
    std::vector<bool>& pinched() { return pinched_; }

private:
    const LabelVolume& volume_;
    const std::vector<std::uint8_t>& solid_;
    StackExtent extent_;
    const SheetTable& table_;
    Mesh& mesh_;
    VertexIndex vertices_;
    std::vector<bool> pinched_;  // per mesh vertex: its point has an edge with four faces
    // The rectangle being triangulated:
    const FaceRect* rect_ = nullptr;
    int a_ = 0;                          // its axis
    std::vector<std::uint32_t> points_;  // mesh vertex of each of its points
    RectSides sides_;
    std::vector<std::array<int, 3>> triangles_;
};

}  // namespace

Mesh build_shell_mesh(const LabelVolume& volume, const std::vector<std::uint8_t>& solid, const VoxelBox& box,
                      const MeshProgress& progress) {
    Mesh mesh;
    if (progress) progress("finding faces", 0, 1);
    const std::vector<FaceRect> rects = collect_face_rects(volume, solid, box);
    if (progress) progress("finding corners", 0, 1);
    const LinePoints lines(rects);
    ShellBuilder builder(volume, solid, mesh);
    const auto total = static_cast<long>(rects.size());
    for (long i = 0; i < total; ++i) {
        if (progress && i % 16384 == 0) progress("triangulating faces", i, total);
        builder.add_rect(rects[static_cast<std::size_t>(i)], lines);
    }
    split_doubled_edges(mesh, std::move(builder.pinched()));
    return mesh;
}

}  // namespace slicemesh
