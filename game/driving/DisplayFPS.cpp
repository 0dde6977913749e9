#include "game/driving/DisplayFPS.h"

#include "engine/core/NumberFormat.h"
#include "engine/ui/UI.h"

namespace game {

using namespace engine;

std::string DisplayFPS::Reading(float frameSeconds) {
    float fps = frameSeconds > 0.f ? 1.f / frameSeconds : 0.f;
    return NumberFormat::Composite("{0:0.0} ms ({1:0.} fps)", frameSeconds * 1000.f, fps);
}

void DisplayFPS::Awake() {
    GameObject* canvas = GameObject::Create("FpsOverlay", transform());
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>()->sortingOrder = 1000;
    GameObject* go = GameObject::Create("Reading", canvas->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->set_anchorMin({0, 1});
    rt->set_anchorMax({0, 1});
    rt->set_pivot({0, 1});
    label_ = go->AddComponent<Text>();
    label_->color = Color::white();
    label_->raycastTarget = false;
}

void DisplayFPS::Update() { deltaTime += (Time::unscaledDeltaTime - deltaTime) * 0.1f; }

void DisplayFPS::LateUpdate() {
    Text* t = label_.get();
    if (!t) return;
    float w = static_cast<float>(Screen::width), h = static_cast<float>(Screen::height);
    t->GetComponent<RectTransform>()->set_sizeDelta({w, h * 0.02f});
    t->GetComponent<RectTransform>()->set_anchoredPosition({0, 0});
    t->fontSize = static_cast<int>(h * 0.04f);
    t->text = Reading(deltaTime);
}

}  // namespace game
