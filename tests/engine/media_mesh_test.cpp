#include <gtest/gtest.h>

#include <cmath>

#include "engine/media/Mesh.h"

using namespace engine;

namespace {

// Positive and equal to the enclosed volume only when every face winds with its front outward.
float SignedVolume(const Mesh& m) {
    double v = 0;
    for (std::size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
        Vector3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]], c = m.vertices[m.triangles[t + 2]];
        v += Vector3::Dot(a, Vector3::Cross(b, c)) / 6.0;
    }
    return static_cast<float>(v);
}

struct ClosedCase {
    PrimitiveType type;
    float volume;
    Vector3 size;
};

}  // namespace

class ClosedPrimitive : public ::testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedPrimitive, EnclosesItsVolumeWithOutwardFaces) {
    const auto& c = GetParam();
    auto m = Mesh::Primitive(c.type);
    ASSERT_TRUE(m->IsValid());
    EXPECT_NEAR(SignedVolume(*m), c.volume, c.volume * 0.04f);
    EXPECT_NEAR(m->bounds().size().x, c.size.x, 1e-4f);
    EXPECT_NEAR(m->bounds().size().y, c.size.y, 1e-4f);
    EXPECT_NEAR(m->bounds().size().z, c.size.z, 1e-4f);
    // Normals agree with the side they light: outward from the centre.
    for (std::size_t i = 0; i < m->vertices.size(); ++i) {
        Vector3 p = m->vertices[i];
        if (p.magnitude() < 1e-4f) continue;
        EXPECT_GE(Vector3::Dot(m->normals[i], p), -1e-4f) << "vertex " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ClosedPrimitive,
                         ::testing::Values(ClosedCase{PrimitiveType::Cube, 1.f, {1, 1, 1}},
                                           ClosedCase{PrimitiveType::Sphere, 4.f / 3 * Mathf::PI * 0.125f, {1, 1, 1}},
                                           ClosedCase{PrimitiveType::Cylinder, Mathf::PI * 0.25f * 2, {1, 2, 1}},
                                           ClosedCase{PrimitiveType::Capsule,
                                                      Mathf::PI * 0.25f + 4.f / 3 * Mathf::PI * 0.125f, {1, 2, 1}}));

TEST(FlatMesh, PlaneFacesUpAndQuadFacesTheViewer) {
    auto plane = Mesh::Primitive(PrimitiveType::Plane);
    auto quad = Mesh::Primitive(PrimitiveType::Quad);
    for (const auto& [mesh, front] : {std::pair{plane, Vector3{0, 1, 0}}, std::pair{quad, Vector3{0, 0, -1}}}) {
        ASSERT_TRUE(mesh->IsValid());
        for (std::size_t t = 0; t < mesh->triangles.size(); t += 3) {
            Vector3 a = mesh->vertices[mesh->triangles[t]], b = mesh->vertices[mesh->triangles[t + 1]],
                    c = mesh->vertices[mesh->triangles[t + 2]];
            EXPECT_GT(Vector3::Dot(Vector3::Cross(b - a, c - a), front), 0.f);
        }
    }
    EXPECT_FLOAT_EQ(plane->bounds().size().x, 10.f);
    EXPECT_FLOAT_EQ(quad->bounds().size().y, 1.f);
}

TEST(FlatMesh, StripFollowsItsLineAtItsWidth) {
    auto s = Mesh::Strip({{0, 0, 0}, {0, 0, 10}, {10, 0, 20}}, 4.f);
    ASSERT_TRUE(s->IsValid());
    EXPECT_EQ(s->triangles.size(), 12u);
    EXPECT_FLOAT_EQ(Vector3::Distance(s->vertices[0], s->vertices[1]), 4.f);
    EXPECT_NEAR(s->uv.back().y, (10.f + std::sqrt(200.f)) / 4.f, 1e-4f);  // v runs with the distance
    for (std::size_t t = 0; t < s->triangles.size(); t += 3) {
        Vector3 a = s->vertices[s->triangles[t]], b = s->vertices[s->triangles[t + 1]], c = s->vertices[s->triangles[t + 2]];
        EXPECT_GT(Vector3::Cross(b - a, c - a).y, 0.f);
    }
    EXPECT_TRUE(Mesh::Strip({{1, 2, 3}}, 4.f)->vertices.empty());  // a point is no road
}

TEST(FlatMesh, BoxEnclosesWhatItsColliderWould) {
    auto b = Mesh::Box({2.5f, 3.f, 11.5f}, {0, 1.3f, 0});
    EXPECT_NEAR(SignedVolume(*b), 2.5f * 3.f * 11.5f, 1e-3f);
    EXPECT_NEAR(b->bounds().min().y, -0.2f, 1e-5f);
    EXPECT_NEAR(b->bounds().max().z, 5.75f, 1e-5f);
}

TEST(MeshValidity, RefusesIndicesPastTheVertices) {
    Mesh m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.triangles = {0, 1, 3};
    EXPECT_FALSE(m.IsValid());
    m.triangles = {0, 1, 2};
    EXPECT_TRUE(m.IsValid());
    m.uv = {{0, 0}};
    EXPECT_FALSE(m.IsValid());
}

TEST(MeshSlots, StartsMustBeginAtZeroAscendAndFallOnWholeFaces) {
    Mesh m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.triangles = {0, 1, 2, 0, 2, 1, 1, 2, 0};
    const struct {
        std::vector<int> starts;
        bool valid;
    } cases[] = {
        {{}, true},         {{0}, true},        {{0, 3, 6}, true}, {{0, 9}, true},  // a last slot may be empty
        {{3, 6}, false},    {{0, 6, 3}, false}, {{0, 4}, false},   {{0, 12}, false},
    };
    for (const auto& c : cases) {
        m.subMeshStarts = c.starts;
        EXPECT_EQ(m.IsValid(), c.valid) << ::testing::PrintToString(c.starts);
    }
}

TEST(PrimitiveLevels, CoarserRoundShapesKeepTheirSizeAndOutwardFaces) {
    const struct {
        PrimitiveType type;
        float volume;
    } shapes[] = {{PrimitiveType::Sphere, 4.f / 3 * Mathf::PI * 0.125f},
                  {PrimitiveType::Capsule, Mathf::PI * 0.25f + 4.f / 3 * Mathf::PI * 0.125f},
                  {PrimitiveType::Cylinder, Mathf::PI * 0.25f * 2}};
    for (const auto& s : shapes) {
        const auto full = Mesh::Primitive(s.type);
        EXPECT_EQ(Mesh::PrimitiveLevel(s.type, 0), full);
        std::size_t before = full->triangles.size() + 1;
        for (int level = 0; level < Mesh::kPrimitiveLevels; ++level) {
            const auto m = Mesh::PrimitiveLevel(s.type, level);
            ASSERT_TRUE(m && m->IsValid()) << "level " << level;
            EXPECT_LT(m->triangles.size(), before) << "level " << level << " has fewer faces than the one before";
            before = m->triangles.size();
            // Corners on the true surface: the polygon's volume falls short of it (the
            // coarsest ball holds 0.7 of it), never past it.
            const float v = SignedVolume(*m);
            EXPECT_LE(v, s.volume * 1.001f) << "level " << level;
            EXPECT_GE(v, s.volume * 0.65f) << "level " << level;
            EXPECT_FLOAT_EQ(m->bounds().size().x, full->bounds().size().x) << "level " << level;
            EXPECT_FLOAT_EQ(m->bounds().size().y, full->bounds().size().y) << "level " << level;
            EXPECT_NEAR(Vector3::Distance(m->bounds().center, full->bounds().center), 0.f, 1e-6f) << "level " << level;
            for (std::size_t i = 0; i < m->vertices.size(); ++i) {
                Vector3 p = m->vertices[i];
                EXPECT_LE(std::hypot(p.x, p.z), 0.5f + 1e-5f);
                if (p.magnitude() > 1e-4f) {
                    EXPECT_GE(Vector3::Dot(m->normals[i], p), -1e-4f) << "level " << level;
                }
            }
        }
        EXPECT_EQ(Mesh::PrimitiveLevel(s.type, Mesh::kPrimitiveLevels), nullptr);
    }
    for (PrimitiveType flat : {PrimitiveType::Cube, PrimitiveType::Plane, PrimitiveType::Quad}) {
        EXPECT_EQ(Mesh::PrimitiveLevel(flat, 0), Mesh::Primitive(flat));
        EXPECT_EQ(Mesh::PrimitiveLevel(flat, 1), nullptr);
    }
}
