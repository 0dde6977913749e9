/*
 * Holds texture, float and colour overrides in three independent maps. Setters add or overwrite an
 * entry, getters return a default without inserting one, and Clear empties all three so the block
 * can be filled again.
 */
#pragma once
// Per-renderer overrides of material properties that leave the shared material untouched.
#include <map>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/media/Texture.h"

namespace engine {

class MaterialPropertyBlock {
public:
    void SetTexture(const std::string& property, std::shared_ptr<Texture> tex) { textures_[property] = std::move(tex); }
    std::shared_ptr<Texture> GetTexture(const std::string& property) const {
        auto it = textures_.find(property);
        return it == textures_.end() ? nullptr : it->second;
    }
    void SetFloat(const std::string& property, float v) { floats_[property] = v; }
    float GetFloat(const std::string& property) const {
        auto it = floats_.find(property);
        return it == floats_.end() ? 0.f : it->second;
    }
    void SetColor(const std::string& property, Color c) { colors_[property] = c; }
    Color GetColor(const std::string& property) const {
        auto it = colors_.find(property);
        // An unset colour reads as clear here, whereas Material::GetColor answers white, so the
        // two getters are not interchangeable.
        return it == colors_.end() ? Color::clear() : it->second;
    }
    // Tells an override set to zero, clear or null from one never set, which the getters alone
    // cannot do.
    bool HasProperty(const std::string& property) const {
        return textures_.count(property) || floats_.count(property) || colors_.count(property);
    }
    // An entry holding a null texture or a zero still makes the block non-empty.
    bool isEmpty() const { return textures_.empty() && floats_.empty() && colors_.empty(); }
    void Clear() { textures_.clear(); floats_.clear(); colors_.clear(); }

private:
    std::map<std::string, std::shared_ptr<Texture>> textures_;
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
};

}  // namespace engine
