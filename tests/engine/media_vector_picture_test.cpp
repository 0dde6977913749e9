// Vector pictures: shapes land where their coordinates say, holes stay empty, and the texture
// has its bottom row first as every texture does.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/media/Texture2D.h"
#include "engine/media/VectorPicture.h"
#include "tests/support/EngineTest.h"

namespace citybus::test {
namespace {

using namespace engine;

using VectorPictureTest = EngineTest;

// Alpha at (x, y) in picture units, measured from the top-left corner as the drawing is.
float AlphaAt(const Texture2D& t, float x, float y) {
    const float k = static_cast<float>(t.width()) / 100.f;
    return t.GetPixel(static_cast<int>(x * k), t.height() - 1 - static_cast<int>(y * k)).a;
}

TEST_F(VectorPictureTest, ShapesFillWhereTheirCoordinatesSayAndHolesStayClear) {
    VectorPicture p(100);
    p.Paint(Color(1, 0, 0, 1));
    p.RoundedRect(0, 0, 100, 20, 4);  // a bar along the top
    p.Fill();
    p.Circle(50, 60, 30);
    p.Circle(50, 60, 15);
    p.Fill(true);  // a ring
    p.RoundedRect(10, 5, 10, 10, 2);
    p.Cut();  // a window through the bar
    auto t = p.ToTexture();
    ASSERT_EQ(t->width(), 100);
    ASSERT_EQ(t->height(), 100);

    struct Case {
        float x, y;
        bool solid;
        const char* what;
    };
    for (Case c : {Case{50, 10, true, "the bar at the top"}, Case{50, 95, false, "below the ring"},
                   Case{50, 38, true, "the ring's upper side"}, Case{50, 60, false, "the ring's hole"},
                   Case{15, 10, false, "the window cut through the bar"}, Case{0, 0, false, "the bar's rounded corner"}}) {
        EXPECT_EQ(AlphaAt(*t, c.x, c.y) > 0.9f, c.solid) << c.what;
    }
    const Color bar = t->GetPixel(50, 90);
    EXPECT_NEAR(bar.r, 1.f, 0.01f);
    EXPECT_NEAR(bar.g, 0.f, 0.01f);
}

TEST_F(VectorPictureTest, AWidePictureKeepsItsUnitsSquareAndHalfTonesKeepTheirColour) {
    VectorPicture p(200, 100);  // 100 units across, 50 down
    p.Paint(Color(0.2f, 0.4f, 0.8f, 0.5f));
    p.Circle(75, 25, 20);
    p.Fill();
    auto t = p.ToTexture();
    ASSERT_EQ(t->width(), 200);
    ASSERT_EQ(t->height(), 100);
    EXPECT_NEAR(AlphaAt(*t, 75, 25), 0.5f, 0.01f);
    EXPECT_EQ(AlphaAt(*t, 75, 2), 0.f) << "the circle is round: 20 units up from its centre is its edge";
    EXPECT_EQ(AlphaAt(*t, 25, 25), 0.f);
    const Color c = t->GetPixel(150, 50);
    EXPECT_NEAR(c.r, 0.2f, 0.02f) << "stored without the alpha folded in";
    EXPECT_NEAR(c.b, 0.8f, 0.02f);

    EXPECT_THROW(VectorPicture(0), std::invalid_argument);
}

}  // namespace
}  // namespace citybus::test
