#pragma once
// Which on-screen control a keyboard key presses. A key does exactly what a finger on that
// control would: pointer down while held, pointer up and a click on release, so the game sees
// no difference between the two. Scenes bind the keys of their controls when they are built.
#include <map>
#include <string>

#include "engine/core/Object.h"

namespace engine {

class GameObject;

class KeyBindings {
public:
    // `key` is the key's name as the window reports it ("Up", "W", "Space", "Escape");
    // `path` is a hierarchy path whose first step names a root object ("GameUI/Pedals/Gas").
    static void Bind(const std::string& key, const std::string& path);
    static void Unbind(const std::string& key);
    static void Clear();
    static const std::map<std::string, std::string>& All();

    // Answers whether the key pressed or released a shown, usable control.
    static bool Press(const std::string& key);
    static bool Release(const std::string& key);

    // The active object at a path whose first step is a root object's name; none otherwise.
    static GameObject* FindControl(const std::string& path);

private:
    static std::map<std::string, std::string>& Table();
    static std::map<std::string, Ref<GameObject>>& Held();
};

}  // namespace engine
