/*
 * Forwards component calls to the owning object and to three singletons: World for enabling,
 * RoutineScheduler for coroutines and InvokeTimers for named timers. The component passes itself
 * as the owner, which is how those services later find its entries. The owner pointer is
 * dereferenced unchecked and is still null while a component's constructor runs, so calls such as
 * transform() and tag() belong in Awake or later.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/InvokeTimers.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/World.h"

namespace engine {

Transform* Component::transform() const { return gameObject_->transform(); }
const std::string& Component::tag() const { return gameObject_->tag; }
bool Component::CompareTag(const std::string& t) const { return gameObject_->tag == t; }

bool Component::destroyPending() const {
    if (destroyQueued()) return true;
    // Starts at the component's own transform, so its own object is tested along with each
    // ancestor.
    for (const Transform* t = transform(); t; t = t->parent())
        if (t->destroyQueued() || t->gameObject()->destroyQueued()) return true;
    return false;
}

void Behaviour::set_enabled(bool value) { World::Get().SetEnabled(this, value); }
bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject()->activeInHierarchy(); }

MonoBehaviour::~MonoBehaviour() = default;

Coroutine MonoBehaviour::StartCoroutine(Routine routine) {
    return RoutineScheduler::Get().Start(this, std::move(routine));
}
void MonoBehaviour::StopCoroutine(const Coroutine& routine) {
    // A handle without state has nothing to stop and is ignored.
    if (routine.State()) RoutineScheduler::Get().Stop(routine.State());
}
void MonoBehaviour::StopAllCoroutines() { RoutineScheduler::Get().StopAll(this); }

void MonoBehaviour::Invoke(const std::string& methodName, float time, std::function<void()> method) {
    // The rate of -1 marks a one-shot timer; InvokeTimers repeats only rates above zero.
    InvokeTimers::Get().Add(this, methodName, time, -1.f, std::move(method));
}
void MonoBehaviour::InvokeRepeating(const std::string& methodName, float time, float repeatRate,
                                    std::function<void()> method) {
    InvokeTimers::Get().Add(this, methodName, time, repeatRate, std::move(method));
}
// A null name matches all timers of this owner.
void MonoBehaviour::CancelInvoke() { InvokeTimers::Get().Cancel(this, nullptr); }
void MonoBehaviour::CancelInvoke(const std::string& methodName) { InvokeTimers::Get().Cancel(this, &methodName); }
bool MonoBehaviour::IsInvoking() const { return InvokeTimers::Get().IsInvoking(this, nullptr); }
bool MonoBehaviour::IsInvoking(const std::string& methodName) const {
    return InvokeTimers::Get().IsInvoking(this, &methodName);
}

}  // namespace engine
