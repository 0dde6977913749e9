#pragma once
// Components and the scripted behaviour base with the per-frame, physics and application callbacks.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

class Component : public Object {
public:
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& t) const;
    // Destroy() was called on it, its object or a parent: it goes at the end of the frame.
    bool destroyPending() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
};

class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void set_enabled(bool value);
    bool isActiveAndEnabled() const;

protected:
    friend class World;
    friend class GameObject;
    bool enabled_ = true;
    bool awoken_ = false;   // Awake has run
    bool live_ = false;     // OnEnable delivered and not yet matched by OnDisable
    bool started_ = false;  // Start has run
};

class MonoBehaviour : public Behaviour {
public:
    ~MonoBehaviour() override;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider*) {}
    virtual void OnTriggerStay(Collider*) {}
    virtual void OnTriggerExit(Collider*) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationFocus(bool) {}
    virtual void OnApplicationQuit() {}

    // Runs the routine to its first wait now; it then resumes each frame until it ends, this
    // component is destroyed or its object is deactivated.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(const Coroutine& routine);
    void StopAllCoroutines();

    // Invoke-by-name timers on scaled game time; the name is what cancels and queries them.
    void Invoke(const std::string& methodName, float time, std::function<void()> method);
    void InvokeRepeating(const std::string& methodName, float time, float repeatRate, std::function<void()> method);
    void CancelInvoke();
    void CancelInvoke(const std::string& methodName);
    bool IsInvoking() const;
    bool IsInvoking(const std::string& methodName) const;

protected:
    MonoBehaviour() = default;
};

}  // namespace engine
