#pragma once
// Many queries against one unchanged world (every traffic car looking ahead in one step): the
// components are pushed into Bullet once, at the batch's first query, instead of before each.
// Inside a batch the caller moves no transform and changes no collider or body by hand; objects
// switched on or off, enabled, added or destroyed meanwhile are noticed and synced again, so the
// answers are those the queries would give one by one. Batches nest.
#include <cstdint>

namespace engine {

class PhysicsQueryBatch {
public:
    PhysicsQueryBatch();
    ~PhysicsQueryBatch();
    PhysicsQueryBatch(const PhysicsQueryBatch&) = delete;
    PhysicsQueryBatch& operator=(const PhysicsQueryBatch&) = delete;

    // The outermost running batch's number; 0 outside any batch.
    static std::uint64_t Current();
};

}  // namespace engine
