#include "engine/physics/PhysicsQueryBatch.h"

namespace engine {

namespace {
int g_depth = 0;
std::uint64_t g_batch = 0;
}  // namespace

PhysicsQueryBatch::PhysicsQueryBatch() {
    if (g_depth++ == 0) ++g_batch;
}

PhysicsQueryBatch::~PhysicsQueryBatch() { --g_depth; }

std::uint64_t PhysicsQueryBatch::Current() { return g_depth > 0 ? g_batch : 0; }

}  // namespace engine
