/*
 * Keeps typed, named parameters and one current state, and logs the triggers set and states
 * played. Setters go through Lookup, which creates a parameter on first use and so fixes its type;
 * getters go through Find, which never creates, and answer false or zero for a missing name or
 * another type.
 */
#include "engine/media/Animator.h"

#include "engine/core/Debug.h"

namespace engine {

// Null means a missing name with create off, or a name held under another type, so callers test
// the result. SetFloat("x", 1) followed by SetBool("x", true) warns and leaves x a Float at 1.
Animator::Param* Animator::Lookup(const std::string& name, AnimatorControllerParameterType type, bool create) {
    auto it = params_.find(name);
    if (it == params_.end()) {
        if (!create) return nullptr;
        return &params_.emplace(name, Param{type}).first->second;
    }
    if (it->second.type != type) {
        Debug::LogWarning("Animator: parameter '" + name + "' is of another type");
        return nullptr;
    }
    return &it->second;
}

const Animator::Param* Animator::Find(const std::string& name) const {
    auto it = params_.find(name);
    return it == params_.end() ? nullptr : &it->second;
}

void Animator::SetBool(const std::string& name, bool value) {
    if (auto* p = Lookup(name, AnimatorControllerParameterType::Bool, true)) p->b = value;
}

// Triggers share the b field with bools, so a set trigger reads as true here too, though SetBool
// on it is refused.
bool Animator::GetBool(const std::string& name) const {
    const Param* p = Find(name);
    return p && (p->type == AnimatorControllerParameterType::Bool || p->type == AnimatorControllerParameterType::Trigger) && p->b;
}

void Animator::SetFloat(const std::string& name, float value) {
    if (auto* p = Lookup(name, AnimatorControllerParameterType::Float, true)) p->f = value;
}

float Animator::GetFloat(const std::string& name) const {
    const Param* p = Find(name);
    return p && p->type == AnimatorControllerParameterType::Float ? p->f : 0.f;
}

void Animator::SetInteger(const std::string& name, int value) {
    if (auto* p = Lookup(name, AnimatorControllerParameterType::Int, true)) p->i = value;
}

int Animator::GetInteger(const std::string& name) const {
    const Param* p = Find(name);
    return p && p->type == AnimatorControllerParameterType::Int ? p->i : 0;
}

void Animator::SetTrigger(const std::string& name) {
    if (auto* p = Lookup(name, AnimatorControllerParameterType::Trigger, true)) {
        p->b = true;
        // Setting a trigger that is already set still adds a history entry.
        triggers_.push_back(name);
    }
}

void Animator::ResetTrigger(const std::string& name) {
    // Create is off, so resetting an unknown name does not add a parameter.
    if (auto* p = Lookup(name, AnimatorControllerParameterType::Trigger, false)) p->b = false;
}

bool Animator::IsTriggerSet(const std::string& name) const {
    const Param* p = Find(name);
    return p && p->type == AnimatorControllerParameterType::Trigger && p->b;
}

void Animator::Play(const std::string& stateName, int, float normalizedTime) {
    // The layer is ignored, as there is one state; the time is kept unclamped.
    state_ = {stateName, normalizedTime};
    plays_.push_back(stateName);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const { return state_; }

}  // namespace engine
