/*
 * Drives tweens through the engine's main loop and checks values, callbacks and lifetime at chosen
 * moments. A tween is built by Tweens, configured by chained setters and advanced by the runner on
 * each loop step, so nothing moves until the loop is stepped. One step is a sixtieth of a second,
 * which makes Step(30) half a second. The later tests apply the same machinery to transforms,
 * paths, UI parts and materials, and cover what happens when a target, a scene or the engine
 * itself goes away.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Slider.h"
#include "packages/tween/TweenRunner.h"
#include "packages/tween/Tweens.h"
#include "tests/support/EngineTest.h"

using namespace engine;
using tween::Ease;
using tween::LoopType;
using tween::Tween;
using tween::Tweens;

class TweenRunnerTest : public citybus::test::EngineTest {
protected:
    float value = 0.f;
    // Tweens the member value with linear easing, which keeps the expected numbers simple
    // proportions. The accessors capture the test object, and a later SetEase on the returned
    // tween replaces the easing.
    Tween::Ptr ValueTo(float end, float duration) {
        return Tweens::To([this] { return value; }, [this](float v) { value = v; }, end, duration)->SetEase(Ease::Linear);
    }
};

TEST_F(TweenRunnerTest, RunsOverItsDurationAndCompletesOnce) {
    int completes = 0, updates = 0;
    auto t = ValueTo(10.f, 1.f)->OnComplete([&] { ++completes; })->OnUpdate([&] { ++updates; });
    EXPECT_TRUE(t->IsActive());
    MainLoop::Step(30);
    EXPECT_NEAR(value, 5.f, 1e-3f);
    EXPECT_TRUE(t->IsPlaying());
    MainLoop::Step(30);
    EXPECT_FLOAT_EQ(value, 10.f);
    EXPECT_EQ(completes, 1);
    // One update for each of the 60 steps, the completing one included.
    EXPECT_EQ(updates, 60);
    EXPECT_FALSE(t->IsActive());
    // Steps past the end show that a finished tween calls back no more.
    MainLoop::Step(30);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(updates, 60);
}

TEST_F(TweenRunnerTest, EaseShapesTheProgress) {
    ValueTo(10.f, 1.f)->SetEase(Ease::OutQuad);
    // OutQuad at half time is 0.75, hence 7.5 of 10.
    MainLoop::Step(30);
    EXPECT_NEAR(value, 7.5f, 1e-3f);
    MainLoop::Step(30);
    ValueTo(0.f, 1.f)->SetEase(Ease::OutBack);  // from 10, read when it starts
    MainLoop::Step(30);
    EXPECT_NEAR(value, 10.f - 10.f * 1.0876975f, 1e-3f);  // past the end value: overshoot is kept
}

TEST_F(TweenRunnerTest, DelayWaitsAndTheStartValueIsReadWhenItEnds) {
    bool started = false;
    ValueTo(10.f, 1.f)->SetDelay(0.5f)->OnStart([&] { started = true; });
    // Half of the delay, which is 30 steps in all.
    MainLoop::Step(15);
    value = 4.f;  // changed during the delay
    MainLoop::Step(15);
    EXPECT_FLOAT_EQ(value, 4.f);
    EXPECT_TRUE(started);
    MainLoop::Step(30);
    // Halfway from 4, the value found when the delay ended, to 10. Had the start been read at
    // creation, this would be 5.
    EXPECT_NEAR(value, 7.f, 1e-3f);
    MainLoop::Step(30);
    EXPECT_FLOAT_EQ(value, 10.f);
}

TEST_F(TweenRunnerTest, RestartAndYoyoLoops) {
    int completes = 0;
    auto restart = ValueTo(10.f, 1.f)->SetLoops(3, LoopType::Restart)->OnComplete([&] { ++completes; });
    MainLoop::RunFor(1.25);
    // One loop is done and a quarter of the second has run from 0 again.
    EXPECT_NEAR(value, 2.5f, 1e-3f);
    EXPECT_EQ(restart->CompletedLoops(), 1);
    MainLoop::RunFor(1.75);
    // The last restart loop stays at its end value and does not jump back to 0.
    EXPECT_FLOAT_EQ(value, 10.f);
    EXPECT_EQ(completes, 1);

    float y = 0.f;
    auto yoyo = Tweens::To([&] { return y; }, [&](float v) { y = v; }, 10.f, 1.f)
                    ->SetEase(Ease::Linear)
                    ->SetLoops(2, LoopType::Yoyo)
                    ->OnComplete([&] { ++completes; });
    MainLoop::RunFor(1.25);
    EXPECT_NEAR(y, 7.5f, 1e-3f);  // on its way back
    MainLoop::RunFor(0.75);
    EXPECT_FLOAT_EQ(y, 0.f);  // an even count of yoyo loops ends where it began
    EXPECT_EQ(completes, 2);
}

TEST_F(TweenRunnerTest, InfiniteLoopsNeverComplete) {
    bool completed = false;
    // A count of -1 loops without end; 20 seconds make 40 legs of half a second.
    auto t = ValueTo(1.f, 0.5f)->SetLoops(-1, LoopType::Yoyo)->OnComplete([&] { completed = true; });
    MainLoop::RunFor(20);
    EXPECT_TRUE(t->IsActive());
    EXPECT_FALSE(completed);
    EXPECT_GE(value, 0.f);
    EXPECT_LE(value, 1.f);
}

TEST_F(TweenRunnerTest, UnscaledTweensRunWhileTheGameIsPaused) {
    float scaled = 0.f;
    // Keeps the default easing, so it is checked at its ends and not halfway.
    Tweens::To([&] { return scaled; }, [&](float v) { scaled = v; }, 1.f, 0.5f);
    auto unscaled = ValueTo(1.f, 0.5f)->SetUpdate(true);
    Time::timeScale = 0.f;
    // The loop still advances unscaled time while scaled time stands still, so the unscaled tween
    // finishes and the other one stays at 0.
    MainLoop::RunFor(1.0);
    EXPECT_FLOAT_EQ(value, 1.f);
    EXPECT_FALSE(unscaled->IsActive());
    EXPECT_FLOAT_EQ(scaled, 0.f);
    // The waiting tween was paused, not dropped, and resumes once time runs again.
    Time::timeScale = 1.f;
    MainLoop::RunFor(1.0);
    EXPECT_FLOAT_EQ(scaled, 1.f);
}

TEST_F(TweenRunnerTest, KillStopsWhereItIsOrCompletes) {
    int completes = 0, kills = 0;
    auto t = ValueTo(10.f, 1.f)->OnComplete([&] { ++completes; })->OnKill([&] { ++kills; });
    MainLoop::Step(30);
    // A plain Kill leaves the value where it is and calls OnKill but not OnComplete.
    t->Kill();
    const float at = value;
    MainLoop::Step(60);
    EXPECT_FLOAT_EQ(value, at);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 1);
    t->Kill(true);  // already dead: nothing
    EXPECT_EQ(completes, 0);

    auto u = ValueTo(20.f, 1.f)->OnComplete([&] { ++completes; });
    MainLoop::Step(10);
    // Kill(true) jumps to the end value and calls OnComplete at once, without waiting for a step.
    u->Kill(true);
    EXPECT_FLOAT_EQ(value, 20.f);
    EXPECT_EQ(completes, 1);
    MainLoop::Step(60);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenRunnerTest, KillByTargetAndById) {
    auto* go = GameObject::Create("Panel");
    Transform* tr = go->transform();
    Tweens::LocalMove(tr, {10, 0, 0}, 1.f);
    Tweens::Scale(tr, 2.f, 1.f);
    ValueTo(5.f, 1.f)->SetId("fuel");
    EXPECT_TRUE(Tweens::IsTweening(tr));
    // Lets the tweens get under way, so that the position kept below is one between start and end.
    MainLoop::Step(6);
    // Both transform tweens share tr as their target. The one on value does not, and stays alive
    // for the kill by id.
    EXPECT_EQ(Tweens::Kill(tr), 2);
    EXPECT_FALSE(Tweens::IsTweening(tr));
    const Vector3 at = tr->localPosition();
    EXPECT_EQ(Tweens::KillById("fuel", true), 1);
    EXPECT_FLOAT_EQ(value, 5.f);
    MainLoop::Step(60);
    EXPECT_EQ(tr->localPosition(), at);
    // The tween with this id is already gone, so nothing is counted.
    EXPECT_EQ(Tweens::KillById("fuel"), 0);
}

TEST_F(TweenRunnerTest, DestroyedTargetStopsSilently) {
    bool completed = false;
    auto* go = GameObject::Create("Ferry");
    // The handle is shared and outlives the ferry, so the state can still be asked afterwards.
    auto t = Tweens::Move(go->transform(), {100, 0, 0}, 1.f)->OnComplete([&] { completed = true; });
    MainLoop::Step(10);
    Object::Destroy(go);
    MainLoop::Step(120);
    EXPECT_FALSE(t->IsActive());
    EXPECT_FALSE(completed);
    // The tween has to notice the missing target before using it; ending by a failed callback
    // would leave this message in the log.
    EXPECT_FALSE(Debug::Contains("Tween callback failed"));
}

TEST_F(TweenRunnerTest, RunnerSurvivesSceneLoadsAndIsRemadeAfterAReset) {
    SceneManager::RegisterScene("A", [](Scene) { GameObject::Create("a"); });
    SceneManager::RegisterScene("B", [](Scene) { GameObject::Create("b"); });
    SceneManager::LoadScene("A");
    MainLoop::Step();
    ValueTo(10.f, 1.f);
    MainLoop::Step(30);
    SceneManager::LoadScene("B");
    // The second half of the tween runs after the load, so 10 is reached only if the runner and
    // its tween survived the change of scene.
    MainLoop::Step(30);
    EXPECT_FLOAT_EQ(value, 10.f);
    EXPECT_NE(GameObject::Find("[Tweens]"), nullptr);

    auto old = ValueTo(0.f, 1.f);
    MainLoop::Reset();
    // Handles held across a reset stay valid and report a dead tween.
    EXPECT_FALSE(old->IsActive());
    EXPECT_TRUE(tween::TweenRunner::Active().empty());
    value = 0.f;
    // Creating a tween after the reset is enough to bring the runner back; no setup call is
    // needed.
    ValueTo(3.f, 0.5f);
    MainLoop::RunFor(0.6);
    EXPECT_FLOAT_EQ(value, 3.f);
}

TEST_F(TweenRunnerTest, CallbackThatThrowsIsLoggedAndItsTweenKilled) {
    // The exception must not leave the loop: it is logged with its text and ends this tween.
    auto t = ValueTo(1.f, 1.f)->OnUpdate([] { throw std::runtime_error("boom"); });
    MainLoop::Step(3);
    EXPECT_FALSE(t->IsActive());
    EXPECT_TRUE(Debug::Contains("boom"));
}

TEST_F(TweenRunnerTest, RotationsShortestBeyond360AndAxisAdd) {
    auto* a = GameObject::Create("Pole")->transform();
    Tweens::LocalRotate(a, Vector3{0, 0, -90}, 1.f)->SetEase(Ease::Linear);
    MainLoop::RunFor(0.5);
    // Angles read back from 0 to 360, so halfway to -90 is 315. Turning the long way to 270 would
    // show 135 here.
    EXPECT_NEAR(a->localEulerAngles().z, 315.f, 0.1f);
    MainLoop::RunFor(0.6);
    EXPECT_NEAR(a->localEulerAngles().z, 270.f, 0.1f);

    auto* b = GameObject::Create("Spin")->transform();
    // By the shortest way a target of 360 would be no turn at all; this mode makes the full turn,
    // so 180 is passed at half time.
    Tweens::LocalRotate(b, Vector3{0, 360, 0}, 1.f, tween::RotateMode::FastBeyond360)->SetEase(Ease::Linear);
    MainLoop::RunFor(0.5);
    EXPECT_NEAR(b->localEulerAngles().y, 180.f, 0.1f);

    auto* c = GameObject::Create("Brush")->transform();
    Tweens::LocalRotate(c, Vector3{0, 360, 0}, 1.f, tween::RotateMode::LocalAxisAdd)
        ->SetEase(Ease::Linear)
        ->SetLoops(-1);
    // Two whole turns and a quarter of the third: 0.25 * 360 = 90.
    MainLoop::RunFor(2.25);
    EXPECT_NEAR(c->localEulerAngles().y, 90.f, 0.5f);
}

TEST_F(TweenRunnerTest, LinearPathAtConstantSpeedFacingAhead) {
    auto* t = GameObject::Create("Train")->transform();
    tween::PathOptions opts;
    // Kept small so that at the moments checked the point ahead is still on the current leg, and
    // the train faces exactly along it.
    opts.lookAhead = 0.01f;
    // The path begins at the train's own position, so the two points given make two legs of 10
    // units each.
    Tweens::Path(t, {{10, 0, 0}, {10, 0, 10}}, 2.f, opts)->SetEase(Ease::Linear);
    MainLoop::RunFor(0.5);  // a quarter of 20 units
    EXPECT_NEAR(t->position().x, 5.f, 1e-3f);
    EXPECT_NEAR(Vector3::Dot(t->forward(), Vector3::right()), 1.f, 1e-3f);
    MainLoop::RunFor(1.0);
    // After 1.5 of 2 seconds 15 units are done: the whole first leg and 5 of the second.
    EXPECT_NEAR(t->position().x, 10.f, 1e-3f);
    EXPECT_NEAR(t->position().z, 5.f, 1e-3f);
    EXPECT_NEAR(Vector3::Dot(t->forward(), Vector3::forward()), 1.f, 1e-3f);
    MainLoop::RunFor(0.6);
    EXPECT_EQ(t->position(), Vector3(10, 0, 10));
}

TEST_F(TweenRunnerTest, CatmullRomPathIsSmoothAndEndsOnTheLastPoint) {
    tween::TweenPath linear({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, tween::PathType::Linear);
    tween::TweenPath curve({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, tween::PathType::CatmullRom, 10);
    EXPECT_EQ(curve.PointAt(1.f), Vector3(10, 0, 10));
    EXPECT_EQ(curve.PointAt(0.f), Vector3(0, 0, 0));
    EXPECT_LT(curve.Length(), linear.Length() + 2.f);
    // The curve passes through the corner's waypoint but does not run along the straight legs.
    bool throughCorner = false;
    for (const auto& p : curve.Polyline()) throughCorner |= Vector3::Distance(p, {10, 0, 0}) < 1e-4f;
    EXPECT_TRUE(throughCorner);
    // A quarter of the way along, the straight path is at (5, 0, 0); the curve must lie measurably
    // off it.
    EXPECT_GT(Vector3::Distance(curve.PointAt(0.25f), linear.PointAt(0.25f)), 0.05f);
}

TEST_F(TweenRunnerTest, FadesCanvasGroupAndSlidesSliderValue) {
    auto* go = GameObject::Create("Loading");
    auto* group = go->AddComponent<CanvasGroup>();
    group->alpha = 0.f;
    auto* slider = GameObject::Create("Bar")->AddComponent<Slider>();
    // Set before the tween, so that the target of 6 lies within the slider's range.
    slider->set_maxValue(10.f);
    std::vector<float> heard;
    slider->onValueChanged.AddListener([&](float v) { heard.push_back(v); });

    Tweens::Fade(group, 1.f, 0.5f)->SetEase(Ease::Linear);
    Tweens::Value(slider, 6.f, 0.2f);
    MainLoop::RunFor(0.25);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(slider->value(), 6.f);
    // The slide lasts about 12 steps, and listeners must hear the values between as well as the
    // last one.
    EXPECT_GT(heard.size(), 5u);
    MainLoop::RunFor(0.3);
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
}

TEST_F(TweenRunnerTest, MaterialFloatEndsWithTheMaterial) {
    auto mat = std::make_shared<Material>();
    auto t = Tweens::Float(mat, "_Weetness", 30.f, 1.f)->SetEase(Ease::Linear);
    MainLoop::RunFor(0.5);
    // The property was never set and counts as 0, so half time gives 15 of 30.
    EXPECT_NEAR(mat->GetFloat("_Weetness"), 15.f, 0.1f);
    // Drops the last owner. The tween must not own the material itself, or it would keep it alive
    // and go on running.
    mat.reset();
    MainLoop::Step();
    EXPECT_FALSE(t->IsActive());
}
