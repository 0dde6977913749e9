#pragma once
// Draws its object with a list of materials. The shared materials belong to the asset; asking
// for material()/materials() gives this renderer its own copies the first time.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/media/Material.h"
#include "engine/media/MaterialPropertyBlock.h"

namespace engine {

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

class Renderer : public Behaviour {
public:
    Renderer();
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    // Every renderer that exists, in the order they were made: the window draws from this list
    // instead of searching the scene every frame.
    static const std::vector<Renderer*>& all();

    std::shared_ptr<Material> sharedMaterial() const { return shared_.empty() ? nullptr : shared_[0]; }
    void set_sharedMaterial(std::shared_ptr<Material> m);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return shared_; }
    void set_sharedMaterials(std::vector<std::shared_ptr<Material>> ms);

    // This renderer's instance of the first material (made on first use); none without materials.
    std::shared_ptr<Material> material();
    void set_material(std::shared_ptr<Material> m) { set_sharedMaterial(std::move(m)); }
    // Instances of every slot. Assigning the array replaces the slots as they are.
    std::vector<std::shared_ptr<Material>> materials();
    void set_materials(std::vector<std::shared_ptr<Material>> ms) { set_sharedMaterials(std::move(ms)); }

    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
    void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
    bool HasPropertyBlock() const { return !block_.isEmpty(); }

    int sortingOrder = 0;
    std::string sortingLayerName = "Default";
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;

private:
    std::shared_ptr<Material> Instance(std::size_t slot);
    std::vector<std::shared_ptr<Material>> shared_;
    std::vector<bool> owned_;  // slot holds a copy this renderer made
    MaterialPropertyBlock block_;
};

}  // namespace engine
