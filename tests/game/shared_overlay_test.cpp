#include <gtest/gtest.h>

#include "engine/ui/UI.h"
#include "game/player/GlobalData.h"
#include "game/shared/AnimatorUI.h"
#include "game/shared/CreateEventSystem.h"
#include "game/shared/InternetChecker.h"
#include "game/shared/LoadingScreen.h"
#include "game/shared/SelectableButtons.h"
#include "game/shared/TextureExtensions.h"
#include "tests/support/EngineTest.h"

using namespace engine;
using game::LoadingScreen;

namespace {

// The overlay as the start-up scene sets it up: hidden, its bar hidden, the bar's maximum 10.
LoadingScreen* BuildOverlay(const std::string& name = "LoadingScreen") {
    LoadingScreen* screen = nullptr;
    Instantiate([&](GameObject& root) {
        root.name = name;
        screen = root.AddComponent<LoadingScreen>();
        GameObject* overlay = GameObject::Create("Overlay", root.transform());
        screen->canvasGroup = overlay->AddComponent<CanvasGroup>();
        screen->canvasGroup->alpha = 0.f;
        screen->loadingText = GameObject::Create("Label", overlay->transform())->AddComponent<Text>();
        GameObject* bar = GameObject::Create("Bar", overlay->transform());
        screen->loadingSlider = bar->AddComponent<Slider>();
        screen->loadingSlider->set_maxValue(10.f);
        bar->SetActive(false);
        overlay->SetActive(false);
    });
    return screen;
}

class Overlay : public citybus::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        LoadingScreen::instance = nullptr;
        screen = BuildOverlay();
    }
    GameObject* overlay() { return screen->canvasGroup->gameObject(); }
    LoadingScreen* screen = nullptr;
};

TEST_F(Overlay, ShowFadesInWithDefaultLabelAndHideFadesOutAndSwitchesOff) {
    screen->Show("");
    EXPECT_TRUE(overlay()->activeSelf());
    EXPECT_EQ(screen->loadingText->text, "Loading");
    MainLoop::RunFor(0.25);
    EXPECT_GT(screen->canvasGroup->alpha, 0.2f);
    EXPECT_LT(screen->canvasGroup->alpha, 0.8f);
    MainLoop::RunFor(0.3);
    EXPECT_FLOAT_EQ(screen->canvasGroup->alpha, 1.f);

    screen->Show("Signing in");
    EXPECT_EQ(screen->loadingText->text, "Signing in");
    EXPECT_FLOAT_EQ(screen->canvasGroup->alpha, 1.f) << "a second show only changes the label";

    screen->UpdateProgress(4);
    screen->Hide();
    MainLoop::RunFor(0.3);
    EXPECT_TRUE(overlay()->activeSelf()) << "still fading out";
    MainLoop::RunFor(0.3);
    EXPECT_FALSE(overlay()->activeSelf());
    EXPECT_FALSE(screen->loadingSlider->gameObject()->activeSelf());
}

TEST_F(Overlay, ShowDuringAHideFadeLeavesTheOverlayShown) {
    screen->Show("Loading");
    MainLoop::RunFor(0.6);
    screen->Hide();
    MainLoop::RunFor(0.3);
    screen->Show("Again");
    MainLoop::RunFor(1.0);
    EXPECT_TRUE(overlay()->activeSelf());
    EXPECT_FLOAT_EQ(screen->canvasGroup->alpha, 1.f);
}

TEST_F(Overlay, ProgressShowsTheBarAndMovesItsValue) {
    screen->Show("Exchanging skins");
    screen->UpdateProgress(3);
    EXPECT_TRUE(screen->loadingSlider->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(screen->loadingSlider->maxValue(), 10.f) << "the scene's maximum stays";
    MainLoop::RunFor(0.25);
    EXPECT_FLOAT_EQ(screen->loadingSlider->value(), 3.f);
    screen->UpdateProgress(2, 4);
    EXPECT_FLOAT_EQ(screen->loadingSlider->maxValue(), 4.f);
    MainLoop::RunFor(0.1);
    float mid = screen->loadingSlider->value();
    EXPECT_GT(mid, 2.f);
    EXPECT_LT(mid, 3.f);
    MainLoop::RunFor(0.2);
    EXPECT_FLOAT_EQ(screen->loadingSlider->value(), 2.f);
}

TEST_F(Overlay, TheStartUpOverlayServesTheWholeRun) {
    SceneManager::RegisterScene("Login", [](Scene) { BuildOverlay("second overlay"); });
    SceneManager::LoadScene("Login");
    MainLoop::Step(2);
    EXPECT_EQ(LoadingScreen::instance.get(), screen);
    EXPECT_EQ(GameObject::Find("second overlay"), nullptr);
    SceneManager::RegisterScene("Menu", [](Scene) {});
    SceneManager::LoadScene("Menu");
    MainLoop::Step();
    EXPECT_TRUE(LoadingScreen::instance);
}

class Panels : public citybus::test::EngineTest {};

game::AnimatorUI* MakePanel(game::TweanType type, float offSet, bool active = true) {
    game::AnimatorUI* a = nullptr;
    Instantiate([&](GameObject& go) {
        go.name = "Panel";
        go.transform()->set_localPosition({5, 7, 0});
        a = go.AddComponent<game::AnimatorUI>();
        a->tweanType = type;
        a->offSet = offSet;
        a->tweanTime = 0.5f;
        a->effectType = game::AnimatorUI::EffectType::Normal;
        go.SetActive(active);
    });
    return a;
}

TEST_F(Panels, EntryFromEachStartState) {
    struct Case {
        game::TweanType type;
        Vector3 startPos;
        Vector3 startScale;
    } cases[] = {
        {game::TweanType::ZoomIn, {5, 7, 0}, {0, 0, 0}},
        {game::TweanType::ZoomOut, {5, 7, 0}, {3, 3, 3}},
        {game::TweanType::LeftToCenterTransition, {-3, 7, 0}, {1, 1, 1}},
        {game::TweanType::RightToCenterTransition, {3, 7, 0}, {1, 1, 1}},
        {game::TweanType::TopToCenterTransition, {5, 3, 0}, {1, 1, 1}},
        {game::TweanType::BottomToCenterTransition, {5, -3, 0}, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        auto* a = MakePanel(c.type, 3.f, false);
        a->gameObject()->SetActive(true);
        EXPECT_EQ(a->transform()->localPosition(), c.startPos);
        EXPECT_EQ(a->transform()->localScale(), c.startScale);
        MainLoop::RunFor(0.55);
        EXPECT_EQ(a->transform()->localPosition(), Vector3(5, 7, 0));
        EXPECT_EQ(a->transform()->localScale(), Vector3(1, 1, 1));
        a->gameObject()->SetActive(false);
        EXPECT_EQ(a->transform()->localPosition(), c.startPos) << "hidden panels return to the start";
        Object::Destroy(a->gameObject());
    }
}

TEST_F(Panels, ExitsOfTheWrongKindHideAtOnce) {
    auto* zoom = MakePanel(game::TweanType::ZoomIn, 0.f);
    MainLoop::RunFor(0.6);
    zoom->MoveToStartTransitionEffect();
    EXPECT_FALSE(zoom->gameObject()->activeSelf());

    auto* slide = MakePanel(game::TweanType::LeftToCenterTransition, 4.f);
    MainLoop::RunFor(0.6);
    slide->MoveToStartTransitionEffect();
    EXPECT_TRUE(slide->gameObject()->activeSelf());
    MainLoop::RunFor(0.6);
    EXPECT_FALSE(slide->gameObject()->activeSelf());

    auto* zoomOut = MakePanel(game::TweanType::ZoomOut, 2.f);
    zoomOut->ZoomOutNormalEffect();
    EXPECT_FALSE(zoomOut->gameObject()->activeSelf()) << "ZoomOutNormalEffect is the exit of a ZoomIn panel";
    zoomOut->gameObject()->SetActive(true);
    MainLoop::RunFor(0.6);
    zoomOut->ZoomInNormalEffect();
    MainLoop::RunFor(0.6);
    EXPECT_FALSE(zoomOut->gameObject()->activeSelf());
}

TEST_F(Panels, EaseFollowsTheEffect) {
    auto* a = MakePanel(game::TweanType::ZoomIn, 0.f);
    a->effectType = game::AnimatorUI::EffectType::Smooth;
    a->SetEffect();
    EXPECT_EQ(a->ease, tween::Ease::OutSine);
    a->effectType = game::AnimatorUI::EffectType::Bounce;
    a->SetEffect();
    EXPECT_EQ(a->ease, tween::Ease::OutBounce);
}

TEST_F(Panels, WeatherButtonsAndSelection) {
    auto* row = GameObject::Create("Weather")->AddComponent<game::SelectableButtons>();
    auto tex = std::make_shared<Texture2D>(4, 4);
    row->selectedSprite = game::TextureExtensions::CreateSpirte(tex);
    row->normalSprite = game::TextureExtensions::CreateSpirte(tex);
    ASSERT_NE(row->selectedSprite, row->normalSprite);
    EXPECT_FLOAT_EQ(row->selectedSprite->normalizedPivot().x, 0.5f);
    EXPECT_FLOAT_EQ(row->selectedSprite->rect().width, 4.f);
    EXPECT_FLOAT_EQ(row->selectedSprite->pixelsPerUnit(), 100.f);
    for (int i = 0; i < 4; ++i) row->buttons.push_back(GameObject::Create("b")->AddComponent<Image>());
    MainLoop::Step();
    EXPECT_EQ(row->buttons[0]->sprite, row->selectedSprite) << "the first is selected at start";
    row->SelectWeatherAndButton(2);
    EXPECT_EQ(game::GlobalData::currentWeatherMode, game::WeatherMode::Rain);
    EXPECT_EQ(row->buttons[2]->sprite, row->selectedSprite);
    EXPECT_EQ(row->buttons[0]->sprite, row->normalSprite);
    row->SelectButton(9);
    for (auto& b : row->buttons) EXPECT_EQ(b->sprite, row->normalSprite);
    game::GlobalData::currentWeatherMode = game::WeatherMode::Day;
}

TEST_F(Panels, NoInternetPanelAndEventSystemCreation) {
    auto* checker = GameObject::Create("Checker")->AddComponent<game::InternetChecker>();
    checker->noInternetPanel = GameObject::Create("NoInternet");
    Application::internetReachability = NetworkReachability::NotReachable;
    checker->CheckConnection();
    EXPECT_TRUE(checker->noInternetPanel->activeSelf());
    Application::internetReachability = NetworkReachability::ReachableViaCarrierDataNetwork;
    checker->CheckConnection();
    EXPECT_FALSE(checker->noInternetPanel->activeSelf());
    Application::internetReachability = NetworkReachability::ReachableViaLocalAreaNetwork;

    GameObject::Create("Creator")->AddComponent<game::CreateEventSystem>();
    MainLoop::Step();
    GameObject* es = GameObject::Find("EventSystem");
    ASSERT_NE(es, nullptr);
    EXPECT_NE(es->GetComponent<EventSystem>(), nullptr);
    EXPECT_NE(es->GetComponent<InputSystemUIInputModule>(), nullptr);
    GameObject::Create("Creator2")->AddComponent<game::CreateEventSystem>();
    MainLoop::Step();
    EXPECT_EQ(FindObjectsOfType<EventSystem>().size(), 1u);
}

}  // namespace
