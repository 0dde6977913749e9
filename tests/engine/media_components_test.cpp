/*
 * Exercises animation, audio, rendering, camera, particle and delegate code on live game objects,
 * with MainLoop supplying frames and time. Timed behaviour is checked by running the loop to just
 * before and just after the expected moment. The renderer tests follow ownership instead: which
 * changes stay with one renderer and which would reach a shared material. Time::timeScale and
 * AudioListener::pause are static, so the audio test that changes them also brings them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/media/Animator.h"
#include "engine/media/AudioListener.h"
#include "engine/media/AudioMixer.h"
#include "engine/media/AudioSource.h"
#include "engine/media/Camera.h"
#include "engine/media/Delegate.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/ParticleSystem.h"
#include "engine/media/Texture2D.h"
#include "tests/support/EngineTest.h"

using namespace engine;

class MediaComponents : public citybus::test::EngineTest {};

TEST_F(MediaComponents, AnimatorKeepsTypedParametersTriggersAndStates) {
    auto* anim = GameObject::Create("Bus")->AddComponent<Animator>();
    anim->SetBool("Door", true);
    anim->SetFloat("speedPercent", 0.4f);
    anim->SetInteger("gear", 3);
    EXPECT_TRUE(anim->GetBool("Door"));
    EXPECT_FLOAT_EQ(anim->GetFloat("speedPercent"), 0.4f);
    EXPECT_EQ(anim->GetInteger("gear"), 3);
    EXPECT_FALSE(anim->GetBool("Wiper"));  // never set

    // A parameter keeps the type it was made with.
    anim->SetFloat("Door", 1.f);
    // The float write is dropped. The bool stays true, and reading it as a float gives 0 and not
    // the 1 just passed.
    EXPECT_TRUE(anim->GetBool("Door"));
    EXPECT_FLOAT_EQ(anim->GetFloat("Door"), 0.f);

    anim->SetTrigger("open");
    anim->SetTrigger("close");
    EXPECT_TRUE(anim->IsTriggerSet("open"));
    anim->ResetTrigger("open");
    EXPECT_FALSE(anim->IsTriggerSet("open"));
    // The history lists triggers in the order they were set, and a reset does not take an entry
    // back out.
    EXPECT_EQ(anim->triggerHistory(), (std::vector<std::string>{"open", "close"}));

    anim->Play("Idle");
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(MediaComponents, AudioSourceEndsANonLoopingClipOnUnscaledTime) {
    auto* src = GameObject::Create("Horn")->AddComponent<AudioSource>();
    // Cleared before the first frame, so it is the explicit Play that starts the clip.
    src->playOnAwake = false;
    src->clip = AudioClip::Create("horn", 1.f);
    src->Play();
    MainLoop::Step();  // Start runs before the source's first Update
    EXPECT_TRUE(src->isPlaying());
    // Still short of the one-second clip; the 0.2 s run below carries it past the end.
    MainLoop::RunFor(0.9);
    EXPECT_TRUE(src->isPlaying());
    MainLoop::RunFor(0.2);
    EXPECT_FALSE(src->isPlaying());

    // A paused game does not hold the sound; audio's own pause does.
    src->Play();
    Time::timeScale = 0.f;
    // The clip runs out although scaled time stands still, so the source must count unscaled time.
    MainLoop::RunFor(1.1);
    EXPECT_FALSE(src->isPlaying()) << "the horn sounds out during a pause";
    src->Play();
    AudioListener::pause = true;
    // Five seconds would finish the clip several times over. It still counts as playing with its
    // time at 0, so the listener's pause freezes the position and does not stop the source.
    MainLoop::RunFor(5);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.f, 1e-6f);
    AudioListener::pause = false;
    MainLoop::RunFor(0.5);
    // The margin allows for time advancing in whole frames.
    EXPECT_NEAR(src->time(), 0.5f, 0.02f);
    Time::timeScale = 1.f;

    src->loop = true;
    MainLoop::RunFor(3);
    EXPECT_TRUE(src->isPlaying());
    src->Stop();
    EXPECT_FALSE(src->isPlaying());

    // Set again so that the reset has something to clear. A static flag left on would silence the
    // sources of later tests.
    AudioListener::pause = true;
    MainLoop::Reset();
    EXPECT_FALSE(AudioListener::pause) << "a reset is a fresh process";
}

TEST_F(MediaComponents, OneShotCountsAsPlayingAndDoesNotReplaceTheClip) {
    auto* go = GameObject::Create("Coin");
    auto* src = go->AddComponent<AudioSource>();
    src->clip = AudioClip::Create("engine", 10.f);
    src->playOnAwake = false;
    src->PlayOneShot(AudioClip::Create("collect", 0.5f));
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(src->clip->name, "engine");
    // The one-shot lasts 0.5 s and the assigned clip 10 s. Silence after 0.6 s shows that the
    // assigned clip was never started.
    MainLoop::RunFor(0.6);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->playHistory(), std::vector<std::string>{"collect"});
}

TEST_F(MediaComponents, PlayOnAwakeStartsWhenEnabledAndDisablingStops) {
    auto* go = GameObject::Create("Rain");
    // Deactivated before the source is added, so the clip can be assigned first. Activation then
    // starts it at once through playOnAwake, with no frame run.
    go->SetActive(false);
    auto* src = go->AddComponent<AudioSource>();
    src->clip = AudioClip::Create("rain", 30.f);
    EXPECT_FALSE(src->isPlaying());
    go->SetActive(true);
    EXPECT_TRUE(src->isPlaying());
    go->SetActive(false);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(MediaComponents, MixerSetsOnlyExposedParameters) {
    auto mixer = AudioMixer::Create("Main");
    for (const char* p : {"ambient", "music", "sfx", "traffic"}) mixer->ExposeParameter(p, 0.f);
    // Turns a linear level of 0.7 into decibels: 0.7 * 0.9999 + 0.0001 is about 0.70003, or -3.1
    // dB. The small offset gives a level of 0 a floor of -80 dB, where the logarithm of zero would
    // be minus infinity.
    const float db = 20.f * std::log10(0.7f * 0.9999f + 0.0001f);
    EXPECT_TRUE(mixer->SetFloat("music", db));
    float v = 1.f;
    ASSERT_TRUE(mixer->GetFloat("music", v));
    EXPECT_FLOAT_EQ(v, db);
    EXPECT_FALSE(mixer->SetFloat("voice", -10.f));
    EXPECT_FALSE(mixer->GetFloat("voice", v));
    EXPECT_FLOAT_EQ(v, db);  // untouched on failure
    // Clearing brings back the value given when the parameter was exposed, here 0.
    EXPECT_TRUE(mixer->ClearFloat("music"));
    mixer->GetFloat("music", v);
    EXPECT_FLOAT_EQ(v, 0.f);

    auto sfx = mixer->AddGroup("Master/SFX");
    EXPECT_EQ(sfx->name, "SFX");
    // The group refers back to its mixer through a weak pointer, so the two do not keep each other
    // alive.
    EXPECT_EQ(sfx->audioMixer.lock(), mixer);
    EXPECT_EQ(mixer->FindMatchingGroups("SFX").size(), 1u);
    // Two matches after a single AddGroup: the root group counts as well as the one below it,
    // whose path also contains the word.
    EXPECT_EQ(mixer->FindMatchingGroups("Master").size(), 2u);
}

TEST_F(MediaComponents, RendererHandsOutItsOwnMaterialAndLeavesTheSharedOneAlone) {
    auto body = std::make_shared<Material>("Bus/Body");
    body->SetFloat("_AddDirt", 0.2f);
    auto glass = std::make_shared<Material>("Bus/Glass");
    auto* a = GameObject::Create("A")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("B")->AddComponent<MeshRenderer>();
    a->set_sharedMaterials({body, glass});
    b->set_sharedMaterials({body, glass});

    // The first call copies the shared material of slot 0 for this renderer and later calls return
    // that copy, so edits to it reach neither the original nor renderer B.
    auto mine = a->material();
    EXPECT_NE(mine, body);
    EXPECT_EQ(a->material(), mine);  // made once
    mine->SetFloat("_AddDirt", 1.f);
    EXPECT_FLOAT_EQ(body->GetFloat("_AddDirt"), 0.2f);
    EXPECT_EQ(b->sharedMaterial(), body);

    // Does the same for all slots: slot 0 is the copy already made, and slot 1 is copied from the
    // glass material now.
    auto all = a->materials();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], mine);
    EXPECT_NE(all[1], glass);
    auto tex = std::make_shared<Texture2D>(4, 4);
    all[1]->set_mainTexture(tex);
    EXPECT_EQ(glass->mainTexture(), nullptr);

    body->EnableKeyword("_EMISSION");
    EXPECT_TRUE(body->IsKeywordEnabled("_EMISSION"));
    EXPECT_FALSE(mine->IsKeywordEnabled("_EMISSION"));  // copied before
    body->DisableKeyword("_EMISSION");
    EXPECT_FALSE(body->IsKeywordEnabled("_EMISSION"));
}

TEST_F(MediaComponents, PropertyBlockOverridesPerRenderer) {
    auto shared = std::make_shared<Material>();
    auto* r = GameObject::Create("Sign")->AddComponent<MeshRenderer>();
    r->set_sharedMaterial(shared);
    auto tex = std::make_shared<Texture2D>(2, 2);
    MaterialPropertyBlock block;
    r->GetPropertyBlock(block);
    EXPECT_TRUE(block.isEmpty());
    block.SetTexture("_MainTex", tex);
    // The override is kept by the renderer. The material gets no texture and is not copied either,
    // as the checks below show.
    r->SetPropertyBlock(block);

    MaterialPropertyBlock read;
    r->GetPropertyBlock(read);
    EXPECT_EQ(read.GetTexture("_MainTex"), tex);
    EXPECT_EQ(shared->mainTexture(), nullptr);
    EXPECT_EQ(r->sharedMaterial(), shared);
}

TEST_F(MediaComponents, MainCameraIsTheFirstEnabledTaggedOne) {
    EXPECT_EQ(Camera::main(), nullptr);
    // Enabled but untagged, so it never becomes the main camera, yet allCameras still lists it.
    auto* other = GameObject::Create("Minimap")->AddComponent<Camera>();
    auto* off = GameObject::Create("Off");
    off->tag = "MainCamera";
    auto* offCam = off->AddComponent<Camera>();
    // Tagged and created before the right one, but disabled, so the search has to pass over it.
    offCam->set_enabled(false);
    auto* go = GameObject::Create("Main");
    go->tag = "MainCamera";
    auto* cam = go->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), cam);
    go->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCameras(), std::vector<Camera*>{other});

    go->SetActive(true);
    cam->backgroundColor = Color(1, 0, 0, 1);
    auto shot = cam->Capture(320, 200);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 320);
    EXPECT_EQ(shot->height(), 200);
    // No renderer exists in this test, so the picture is plain background and any pixel will do.
    EXPECT_EQ(shot->GetPixel(10, 10), Color(1, 0, 0, 1));
    EXPECT_FALSE(shot->EncodeToJPG().empty());
}

TEST_F(MediaComponents, ParticleSystemPlaysForItsDurationUnlessLooping) {
    auto* root = GameObject::Create("Spray");
    auto* ps = root->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    auto* child = GameObject::Create("Drops", root->transform())->AddComponent<ParticleSystem>();
    child->main.playOnAwake = false;
    ps->main.loop = false;
    ps->main.duration = 1.f;
    ps->main.startLifetime = 0.5f;
    ps->emission.rateOverTime = 20.f;

    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_TRUE(child->isPlaying());  // children follow
    MainLoop::RunFor(0.25);
    EXPECT_TRUE(ps->isEmitting());
    // 0.25 s at 20 per second gives 5, and none has reached its 0.5 s lifetime.
    EXPECT_EQ(ps->particleCount(), 5);  // 20 per second
    MainLoop::RunFor(0.5);
    // By 0.75 s 15 have been emitted and the first 5 are gone. The count levels off at 20 * 0.5 =
    // 10.
    EXPECT_EQ(ps->particleCount(), 10);  // the first ones have died: capped by their lifetime
    // Emission ends at 1 s and the last particle dies by 1.5 s, so at 1.75 s nothing is left and
    // the system has stopped.
    MainLoop::RunFor(1.0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(child->isPlaying());  // looping by default

    child->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(child->isStopped());
}

// A bus stop in a sub-scene listens to a run-wide event; once that scene unloads it must not hear it.
TEST_F(MediaComponents, DelegateSkipsHandlersWhoseTargetIsGone) {
    struct Stop : MonoBehaviour {};
    SceneManager::RegisterScene("Stops", [](Scene) { GameObject::Create("stop")->AddComponent<Stop>(); });
    SceneManager::LoadScene("Stops", LoadSceneMode::Additive);
    MainLoop::Step();
    Stop* stop = FindObjectOfType<Stop>();
    ASSERT_NE(stop, nullptr);

    Delegate<int> arrived;
    std::vector<std::string> heard;
    // Passing the target ties the handler to its life. The lambda itself does not touch the stop,
    // so the delegate alone decides whether it is heard.
    arrived.Add(stop, [&](int n) { heard.push_back("stop " + std::to_string(n)); });
    // A handler without a target stays until it is removed by the number returned here.
    int plain = arrived.Add([&](int n) { heard.push_back("plain " + std::to_string(n)); });
    arrived.Invoke(1);
    EXPECT_EQ(arrived.size(), 2u);

    SceneManager::UnloadSceneAsync("Stops");
    MainLoop::Step();
    arrived.Invoke(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"stop 1", "plain 1", "plain 2"}));
    // The dead handler no longer counts, although nobody removed it.
    EXPECT_EQ(arrived.size(), 1u);
    arrived.Remove(plain);
    EXPECT_TRUE(arrived.empty());
}
