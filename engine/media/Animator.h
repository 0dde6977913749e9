#pragma once
// Animation parameters and states by name. There is no animation data in the headless engine:
// parameters are created on first set, typed by that set, and what was asked is recorded so
// callers' effects can be read back.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0.f;
    bool IsName(const std::string& n) const { return name == n; }
};

class Animator : public Behaviour {
public:
    float speed = 1.f;
    bool applyRootMotion = false;

    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int value);
    int GetInteger(const std::string& name) const;
    // A trigger stays set until a transition (here: ResetTrigger or Play) consumes it.
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const;
    bool HasParameter(const std::string& name) const { return params_.count(name) > 0; }

    void Play(const std::string& stateName, int layer = -1, float normalizedTime = 0.f);
    const std::string& currentStateName() const { return state_.name; }
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;

    // Every trigger set and every state played, oldest first.
    const std::vector<std::string>& triggerHistory() const { return triggers_; }
    const std::vector<std::string>& playHistory() const { return plays_; }

private:
    struct Param {
        AnimatorControllerParameterType type;
        float f = 0.f;
        int i = 0;
        bool b = false;
    };
    Param* Lookup(const std::string& name, AnimatorControllerParameterType type, bool create);
    const Param* Find(const std::string& name) const;

    std::map<std::string, Param> params_;
    AnimatorStateInfo state_;
    std::vector<std::string> triggers_;
    std::vector<std::string> plays_;
};

}  // namespace engine
