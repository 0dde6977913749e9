// The path queries the autopilot and the traffic lanes ask on every step: the point and the
// limit at a distance, the distance of the nearest point within a window, the stops, on a path
// with a repeated point, a climb and a corner.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "packages/vehicle/DrivePath.h"

using engine::Vector3;

namespace {

class DrivePathTest : public testing::Test {
protected:
    void SetUp() override {
        const Vector3 pts[] = {{0, 0, 0}, {0, 0, 10}, {0, 0, 10}, {5, 1, 20}, {30, 0, 20}, {30, 0, 60}};
        const float limits[] = {30, 40, 50, 60, 70, 80};
        for (size_t i = 0; i < std::size(pts); ++i) path.points.push_back({pts[i], limits[i], i == 3});
    }
    vehicle::DrivePath path;
    // Measured on the ground plane: the climb's stretch is as long as its flat run.
    const float climb = std::sqrt(125.f);
    const float corner = 10.f + climb;  // where the stretch along x begins
};

TEST_F(DrivePathTest, PointsAndLimitsAlongThePath) {
    EXPECT_NEAR(path.Length(), corner + 25.f + 40.f, 1e-4f);
    struct Case {
        float at;
        Vector3 point;
        float limit;
    };
    const float t = 5.f / climb;
    const Case cases[] = {
        {-5.f, {0, 0, 0}, 30},                     // before the start: the start
        {0.f, {0, 0, 0}, 30},
        {3.f, {0, 0, 3}, 30},
        {10.f, {0, 0, 10}, 50},                    // the repeated point: the limit of the stretch after it
        {15.f, {5 * t, t, 10 + 10 * t}, 50},       // up the climb
        {corner + 18.f, {23, 0.28f, 20}, 60},      // down again past the corner
        {corner + 25.f, {30, 0, 20}, 70},
        {corner + 65.f, {30, 0, 60}, 80},          // the end
        {corner + 90.f, {30, 0, 60}, 80},          // past it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        Vector3 p = path.PointAt(c.at);
        EXPECT_NEAR(p.x, c.point.x, 1e-4f);
        EXPECT_NEAR(p.y, c.point.y, 1e-4f);
        EXPECT_NEAR(p.z, c.point.z, 1e-4f);
        EXPECT_EQ(path.SpeedLimitAt(c.at), c.limit);
    }
}

TEST_F(DrivePathTest, TheNearestPointIsSoughtFromTheWindowsStartOn) {
    struct Case {
        Vector3 p;
        float from, window, along;
    };
    const Case cases[] = {
        {{1, 0, 5}, 0.f, 1e9f, 5.f},
        // Behind the window's start: the first point from there on that is nearest.
        {{1, 0, 5}, 8.f, 20.f, 10.f},
        {{20, 0, 22}, 0.f, 1e9f, corner + 15.f},
        {{31, 0, 70}, 0.f, 1e9f, corner + 65.f},
        {{-3, 0, -3}, 0.f, 1e9f, 0.f},
        // The window starts past the near stretch's point: the next stretch's is taken.
        {{28, 0, 40}, corner + 24.f, 3.f, corner + 45.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.z << " from " << c.from << " within " << c.window);
        EXPECT_NEAR(path.Project(c.p, c.from, c.window), c.along, 1e-3f);
    }
}

TEST_F(DrivePathTest, PointsAddedAfterAQueryAreSeen) {
    ASSERT_NEAR(path.Length(), corner + 65.f, 1e-4f);
    path.points.push_back({{30, 0, 100}, 90, true});
    EXPECT_NEAR(path.Length(), corner + 105.f, 1e-4f);
    EXPECT_NEAR(path.PointAt(corner + 85.f).z, 80.f, 1e-4f);
    EXPECT_EQ(path.SpeedLimitAt(corner + 85.f), 80.f);
    auto stops = path.StopDistances();
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_NEAR(stops[0], corner, 1e-4f);
    EXPECT_NEAR(stops[1], corner + 105.f, 1e-4f);
}

TEST(DrivePathEmptyTest, AnEmptyOrOnePointPathAnswersWithoutFailing) {
    vehicle::DrivePath empty;
    EXPECT_EQ(empty.Length(), 0.f);
    EXPECT_EQ(empty.Project({1, 0, 1}), 0.f);
    EXPECT_EQ(empty.SpeedLimitAt(3.f), 0.f);
    vehicle::DrivePath one;
    one.points.push_back({{2, 0, 3}, 40, false});
    EXPECT_EQ(one.Length(), 0.f);
    EXPECT_EQ(one.PointAt(5.f).x, 2.f);
    EXPECT_EQ(one.SpeedLimitAt(5.f), 40.f);
}

}  // namespace
