// The flat-faced meshes the world's looks are built of: faces turned the way their normals say,
// the material slots where they were started, and the shapes at the sizes asked.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "scenes/MeshBuilder.h"

using namespace engine;

namespace citybus::test {
namespace {

// Every face wound so its front is the side its vertices' normal points to.
void ExpectFacesFaceTheirNormals(const Mesh& m) {
    for (std::size_t t = 0; t < m.triangles.size(); t += 3) {
        Vector3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]], c = m.vertices[m.triangles[t + 2]];
        Vector3 face = Vector3::Cross(b - a, c - a);
        if (face.magnitude() < 1e-6f) continue;  // a gable's folded corner
        EXPECT_GT(Vector3::Dot(face, m.normals[m.triangles[t]]), 0.f) << "face " << t / 3;
    }
}

TEST(MeshBuilderTest, ShapesAreClosedAtTheirSizeWithFacesTurnedOut) {
    scenes::MeshBuilder b;
    b.Box({1, 2, 3}, {2, 4, 6});
    auto box = b.Build();
    ASSERT_TRUE(box->IsValid());
    EXPECT_EQ(box->triangles.size(), 36u);
    EXPECT_EQ(box->bounds().min(), Vector3(0, 0, 0));
    EXPECT_EQ(box->bounds().max(), Vector3(2, 4, 6));
    ExpectFacesFaceTheirNormals(*box);
    // Outward: each face's normal points away from the box's middle.
    for (std::size_t i = 0; i < box->vertices.size(); ++i)
        EXPECT_GT(Vector3::Dot(box->vertices[i] - Vector3(1, 2, 3), box->normals[i]), 0.f);

    scenes::MeshBuilder w;
    w.CylinderX({0, 0, 0}, 0.5f, 0.3f, 12).CylinderY({5, 0, 0}, 0.2f, 3.f, 6);
    auto wheelAndPole = w.Build();
    ASSERT_TRUE(wheelAndPole->IsValid());
    EXPECT_NEAR(wheelAndPole->bounds().min().y, -0.5f, 1e-4f);
    EXPECT_NEAR(wheelAndPole->bounds().max().y, 3.f, 1e-4f);
    EXPECT_NEAR(wheelAndPole->bounds().min().x, -0.15f, 1e-4f);
}

TEST(MeshBuilderTest, EachSlotStartsWhereItsFacesBegin) {
    scenes::MeshBuilder b;
    b.Box({}, {1, 1, 1});
    b.NextSlot().Quad({0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, Vector3::up());
    b.NextSlot().Box({}, {1, 1, 1}).Box({3, 0, 0}, {1, 1, 1});
    auto m = b.Build();
    ASSERT_TRUE(m->IsValid());
    EXPECT_EQ(m->subMeshStarts, (std::vector<int>{0, 36, 42}));
    EXPECT_EQ(m->triangles.size(), 42u + 72u);
    ExpectFacesFaceTheirNormals(*m);
    // A mesh made without slots is one slot, as every other mesh.
    scenes::MeshBuilder one;
    EXPECT_TRUE(one.Box({}, {1, 1, 1}).Build()->subMeshStarts.empty());
}

TEST(MeshBuilderTest, ARibbonLiesOnItsLineFacingUpAndAWallStandsBesideIt) {
    const std::vector<Vector3> line{{0, 0, 0}, {0, 0, 10}, {5, 0, 20}};
    scenes::MeshBuilder b;
    b.Ribbon(line, 0.2f, 0.05f);
    auto ribbon = b.Build();
    ASSERT_TRUE(ribbon->IsValid());
    ExpectFacesFaceTheirNormals(*ribbon);
    for (const Vector3& n : ribbon->normals) EXPECT_EQ(n, Vector3::up());
    EXPECT_FLOAT_EQ(Vector3::Distance(ribbon->vertices[0], ribbon->vertices[1]), 0.2f);
    EXPECT_FLOAT_EQ(ribbon->vertices[0].y, 0.05f);
    EXPECT_TRUE(scenes::MeshBuilder().Ribbon({{1, 0, 1}}, 1.f, 0.f).Build()->vertices.empty());

    scenes::MeshBuilder k;
    k.Wall(line, 0.f, 0.15f);
    auto wall = k.Build();
    ASSERT_TRUE(wall->IsValid());
    EXPECT_EQ(wall->triangles.size(), 12u);
    EXPECT_NEAR(wall->bounds().max().y, 0.15f, 1e-5f);
    EXPECT_NEAR(wall->normals[0].x, 1.f, 1e-5f);  // the first stretch runs along +z: its face looks right
}

}  // namespace
}  // namespace citybus::test
