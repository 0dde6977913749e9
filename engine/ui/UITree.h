#pragma once
// Reading a UI tree the way a player sees it: find a child by path and list what is shown.
#include <string>

#include "engine/core/GameObject.h"

namespace engine {

// "Panel/Buttons/Ok": each step is a direct child by name, inactive ones included; an empty
// path is `root` itself. Nullptr when a step is missing.
GameObject* FindChild(GameObject* root, const std::string& path);

// The names from `go`'s root object down to it, joined by "/" (the way FindChild reads them).
std::string PathOf(const GameObject* go);

template <class T>
T* FindChildComponent(GameObject* root, const std::string& path) {
    GameObject* go = FindChild(root, path);
    return go ? go->GetComponent<T>() : nullptr;
}

// One line per active object that shows a widget or holds one below it, indented two blanks per
// level, its name followed by its enabled widgets, e.g.
//   Login [Canvas order=0]
//     Email [InputField "a@b.c"]
//     Submit [Button, not interactable]
//       Label [Text "Sign in"]
// A disabled canvas hides its whole tree. Passwords show masked.
std::string UIDump(GameObject* root);
// The same for every root object of the loaded scenes, in load order.
std::string UIDump();

}  // namespace engine
