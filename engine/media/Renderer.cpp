#include "engine/media/Renderer.h"

#include <algorithm>

namespace engine {

namespace {

std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> all;
    return all;
}

}  // namespace

Renderer::Renderer() { Registry().push_back(this); }

Renderer::~Renderer() {
    auto& all = Registry();
    all.erase(std::find(all.begin(), all.end(), this));
}

const std::vector<Renderer*>& Renderer::all() { return Registry(); }

void Renderer::set_sharedMaterial(std::shared_ptr<Material> m) {
    if (shared_.empty()) {
        shared_.push_back(std::move(m));
        owned_.push_back(false);
    } else {
        shared_[0] = std::move(m);
        owned_[0] = false;
    }
}

void Renderer::set_sharedMaterials(std::vector<std::shared_ptr<Material>> ms) {
    shared_ = std::move(ms);
    owned_.assign(shared_.size(), false);
}

std::shared_ptr<Material> Renderer::Instance(std::size_t slot) {
    if (!owned_[slot] && shared_[slot]) {
        auto copy = std::make_shared<Material>(*shared_[slot]);
        copy->name += " (Instance)";
        shared_[slot] = std::move(copy);
        owned_[slot] = true;
    }
    return shared_[slot];
}

std::shared_ptr<Material> Renderer::material() { return shared_.empty() ? nullptr : Instance(0); }

std::vector<std::shared_ptr<Material>> Renderer::materials() {
    for (std::size_t i = 0; i < shared_.size(); ++i) Instance(i);
    return shared_;
}

}  // namespace engine
