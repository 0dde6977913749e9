#include "game/shared/ClearChildren.h"

#include <vector>

namespace game {

using namespace engine;

void ClearChildren(Transform* holder) {
    if (!holder) return;
    std::vector<Transform*> children = holder->children();  // a copy: detaching changes the list
    for (Transform* child : children) {
        child->gameObject()->SetActive(false);
        child->SetParent(nullptr, false);
        Object::Destroy(child->gameObject());
    }
}

}  // namespace game
