/*
 * Stores textures, floats and colours in separate maps by property name, so one name can hold a
 * value of each kind. Setters add or overwrite, and getters never insert.
 */
#include "engine/media/Material.h"

namespace engine {

// The name is copied before shaderName is moved from. This relies on name being declared before
// shader in the class, as members initialise in declaration order.
Material::Material(std::string shaderName) : name(shaderName), shader(std::move(shaderName)) {}

void Material::SetTexture(const std::string& property, std::shared_ptr<Texture> tex) { textures_[property] = std::move(tex); }

std::shared_ptr<Texture> Material::GetTexture(const std::string& property) const {
    auto it = textures_.find(property);
    return it == textures_.end() ? nullptr : it->second;
}

void Material::SetFloat(const std::string& property, float value) { floats_[property] = value; }

float Material::GetFloat(const std::string& property) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.f : it->second;
}

void Material::SetColor(const std::string& property, Color value) { colors_[property] = value; }

Color Material::GetColor(const std::string& property) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? Color::white() : it->second;
}

// A texture set to null still counts as present; keywords do not count.
bool Material::HasProperty(const std::string& property) const {
    return textures_.count(property) || floats_.count(property) || colors_.count(property);
}

}  // namespace engine
