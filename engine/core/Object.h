#pragma once
// Base of everything that lives in a scene, and Ref<T>, the handle that reads as none once its
// object is destroyed.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

class GameObject;

class MissingReferenceException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Object {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::string name;

    std::uint64_t GetInstanceID() const { return id_; }
    bool IsAlive() const { return *alive_; }
    const std::shared_ptr<bool>& LifeToken() const { return alive_; }
    bool destroyQueued() const { return destroyQueued_; }

    // Removes the object at the end of the frame (or after `delay` seconds of game time).
    static void Destroy(Object* obj, float delay = 0.f);
    // Keeps the object's root across single scene loads.
    static void DontDestroyOnLoad(Object* obj);

protected:
    Object();

private:
    friend class World;
    void MarkDead() { *alive_ = false; }
    std::shared_ptr<bool> alive_;
    std::uint64_t id_;
    bool destroyQueued_ = false;
};

// A non-owning handle. Once the object is destroyed it compares equal to nullptr.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), alive_(p ? p->LifeToken() : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : ptr_(o.get()), alive_(o.get() ? o.get()->LifeToken() : nullptr) {}

    T* get() const { return (ptr_ && alive_ && *alive_) ? ptr_ : nullptr; }
    operator T*() const { return get(); }
    T* operator->() const {
        T* p = get();
        if (!p) throw MissingReferenceException("The object has been destroyed or was never set");
        return p;
    }
    T& operator*() const { return *operator->(); }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<bool> alive_;
};

}  // namespace engine
