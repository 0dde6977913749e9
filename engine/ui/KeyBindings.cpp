/*
 * Turns key presses into pointer events on the control that a hierarchy path names. Press looks
 * the path up at that moment, remembers the object found and sends the pointer down; Release finds
 * that same object by key and sends pointer up, then click. Both tables are static, shared by the
 * whole program.
 */
#include "engine/ui/KeyBindings.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITree.h"

namespace engine {

std::map<std::string, std::string>& KeyBindings::Table() {
    static std::map<std::string, std::string> table;
    return table;
}

// Holds the object rather than the path, so rebinding or unbinding a key while it is down still
// releases the control it pressed.
std::map<std::string, Ref<GameObject>>& KeyBindings::Held() {
    static std::map<std::string, Ref<GameObject>> held;
    return held;
}

void KeyBindings::Bind(const std::string& key, const std::string& path) { Table()[key] = path; }
void KeyBindings::Unbind(const std::string& key) { Table().erase(key); }
void KeyBindings::Clear() {
    Table().clear();
    Held().clear();
}
const std::map<std::string, std::string>& KeyBindings::All() { return Table(); }

GameObject* KeyBindings::FindControl(const std::string& path) {
    const auto slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (GameObject* go : World::Get().AllGameObjects(false)) {
        if (go->transform()->parent() || go->name != first) continue;
        GameObject* found = slash == std::string::npos ? go : FindChild(go, path.substr(slash + 1));
        // An inactive match does not end the search; another root of the same name may hold an
        // active one.
        if (found && found->activeInHierarchy()) return found;
    }
    return nullptr;
}

namespace {

Vector2 CentreOf(GameObject* go) {
    auto* rt = go->GetComponent<RectTransform>();
    return rt ? CanvasLayout::ScreenRect(rt).center() : Vector2{};
}

}  // namespace

bool KeyBindings::Press(const std::string& key) {
    auto it = Table().find(key);
    EventSystem* es = EventSystem::current();
    // A key already held is refused, so auto-repeat sends no second pointer down.
    if (it == Table().end() || !es || Held().count(key)) return false;
    GameObject* control = FindControl(it->second);
    if (!control) return false;
    Held()[key] = control;
    es->PointerDown(control, CentreOf(control));
    return true;
}

bool KeyBindings::Release(const std::string& key) {
    auto held = Held().find(key);
    if (held == Held().end()) return false;
    GameObject* control = held->second.get();
    // Erased before the checks below, so the key can be pressed again even if its control is gone.
    Held().erase(held);
    EventSystem* es = EventSystem::current();
    if (!control || !es) return false;
    Vector2 at = CentreOf(control);
    es->PointerUp(control, at);
    es->Click(control, at);
    return true;
}

}  // namespace engine
