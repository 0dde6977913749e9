#pragma once
// Invoke-by-name timers on scaled game time, fired by the main loop after the routines.
// Engine-internal: game code uses MonoBehaviour::Invoke and its relatives.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class MonoBehaviour;

class InvokeTimers {
public:
    static InvokeTimers& Get();

    // rate <= 0: fires once.
    void Add(MonoBehaviour* owner, const std::string& name, float time, float rate, std::function<void()> fn);
    // A null name means every timer of the owner.
    void Cancel(const MonoBehaviour* owner, const std::string* name);
    bool IsInvoking(const MonoBehaviour* owner, const std::string* name) const;

    void FireDue();
    void Reset();

private:
    struct Entry {
        MonoBehaviour* owner = nullptr;
        std::shared_ptr<bool> ownerAlive;
        std::string name;
        double fireAt = 0;
        float rate = -1;
        std::function<void()> fn;
        bool dead = false;
    };
    std::vector<Entry> timers_;
};

}  // namespace engine
