#include "tests/support/UiBoxes.h"

namespace citybus::test {

using namespace engine;

GameObject* MakeCanvas(const std::string& name, int order) {
    auto* go = GameObject::Create(name);
    go->AddComponent<Canvas>()->sortingOrder = order;
    go->AddComponent<RectTransform>();
    return go;
}

RectTransform* CornerBox(const std::string& name, GameObject* parent, Vector2 corner, Vector2 offset, Vector2 size) {
    auto* go = GameObject::Create(name, parent->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->set_anchorMin(corner);
    rt->set_anchorMax(corner);
    rt->set_pivot(corner);
    rt->set_sizeDelta(size);
    rt->set_anchoredPosition(offset);
    return rt;
}

}  // namespace citybus::test
