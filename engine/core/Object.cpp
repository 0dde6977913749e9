/*
 * Gives each object a process-wide id and a shared life flag, and forwards destroy and persistence
 * requests to World.
 */
#include "engine/core/Object.h"

#include <atomic>

#include "engine/core/World.h"

namespace engine {

namespace {
std::atomic<std::uint64_t> g_nextId{1};
}  // namespace

Object::Object() : alive_(std::make_shared<bool>(true)), id_(g_nextId++) {}
// Handles share this flag, so they can test it after the object's memory is gone.
Object::~Object() { *alive_ = false; }

void Object::Destroy(Object* obj, float delay) {
    if (obj && obj->IsAlive()) World::Get().QueueDestroy(obj, delay);
}

void Object::DontDestroyOnLoad(Object* obj) {
    if (obj && obj->IsAlive()) World::Get().MakePersistent(obj);
}

}  // namespace engine
