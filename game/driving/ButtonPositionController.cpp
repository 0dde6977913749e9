#include "game/driving/ButtonPositionController.h"

#include "engine/ui/Button.h"
#include "game/driving/CustomizeBtnContainer.h"
#include "game/driving/MoveButtonQIRO.h"

namespace game {

using namespace engine;

namespace {

MoveButtonQIRO* LiveMover(GameObject* go) {
    for (auto* m : go->GetComponents<MoveButtonQIRO>())
        if (!m->destroyPending()) return m;
    return nullptr;
}

}  // namespace

void ButtonPositionController::CustomizeBtn() {
    // Open again while the copy stands: the same canvas comes back, not a second one over it.
    if (copy) {
        copy->SetActive(true);
        EnableEdit();
        return;
    }
    if (!canvasTemplate) return;
    copy = Instantiate(canvasTemplate);
    canvas = copy->GetComponent<Canvas>();
    if (canvas) canvas->sortingOrder = 100;
    auto* container = copy->GetComponentInChildren<CustomizeBtnContainer>(true);
    if (container) {
        container->set_enabled(true);
        buttons = container->buttons;
    }
    // The editor's own buttons travel with the copy.
    for (Button* b : copy->GetComponentsInChildren<Button>(true)) {
        const std::string& name = b->gameObject()->name;
        if (name == "SaveLayout") b->onClick.AddListener([this] { SavePositionBtn(); });
        if (name == "ResetLayout") b->onClick.AddListener([this] { ReaseSavedData(); });
        if (name == "ExitLayout") b->onClick.AddListener([this] { ExitBtn(); });
    }
    LoadPositionBtn();
    EnableEdit();
}

void ButtonPositionController::LoadPositionBtn() {
    if (!LoadFromJson()) return;
    bool fits = buttonPosList.size() >= buttons.size();
    for (size_t i = 0; fits && i < buttons.size(); ++i)
        fits = buttons[i] && ButtonLayoutFile::Fits(buttons[i].get(), buttonPosList[i]);
    if (!fits) {
        Debug::Log("button position list coroupted");
        SavePositionBtn();
        EnableEdit();
        return;
    }
    for (size_t i = 0; i < buttons.size(); ++i) buttons[i]->set_anchoredPosition(buttonPosList[i]);
}

bool ButtonPositionController::LoadFromJson() {
    std::vector<Vector2> stored;
    switch (ButtonLayoutFile::Load(stored)) {
        case ButtonLayoutFile::Read::Missing:
            Debug::Log("No saved data found, saving data");
            SavePositionBtn();
            EnableEdit();
            return false;
        case ButtonLayoutFile::Read::Damaged:
            buttonPosList.clear();  // read as a list too short: rewritten from the controls
            return true;
        case ButtonLayoutFile::Read::Ok:
            buttonPosList = std::move(stored);
            return true;
    }
    return false;
}

void ButtonPositionController::SavePositionBtn() {
    DisableEdit();
    buttonPosList.clear();
    for (auto& b : buttons)
        if (b) buttonPosList.push_back(b->anchoredPosition());
    SaveToJson();
    Debug::Log("Path: " + ButtonLayoutFile::Path());
}

void ButtonPositionController::SaveToJson() {
    if (!ButtonLayoutFile::Save(buttonPosList)) Debug::LogError("could not write " + ButtonLayoutFile::Path());
}

void ButtonPositionController::ExitBtn() {
    if (copy) Object::Destroy(copy.get());
    copy = nullptr;
    canvas = nullptr;
    buttons.clear();
}

void ButtonPositionController::ReaseSavedData() {
    if (ButtonLayoutFile::Delete())
        Debug::Log("File Deleted");
    else
        Debug::Log("No saved data found");
}

void ButtonPositionController::EnableEdit() {
    for (auto& b : buttons) {
        if (!b || LiveMover(b->gameObject())) continue;
        b->gameObject()->AddComponent<MoveButtonQIRO>()->canvas = canvas;
    }
}

void ButtonPositionController::DisableEdit() {
    for (auto& b : buttons)
        if (b)
            for (auto* m : b->gameObject()->GetComponents<MoveButtonQIRO>()) Object::Destroy(m);
}

}  // namespace game
