#pragma once
// Shader properties by name. Copying a material makes an independent instance, which is what a
// renderer hands out when asked for its own material.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/media/Texture.h"

namespace engine {

class Material {
public:
    explicit Material(std::string shaderName = "Standard");
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    std::string name;
    std::string shader;
    int renderQueue = 2000;

    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void set_mainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }
    Color color() const { return GetColor("_Color"); }
    void set_color(Color c) { SetColor("_Color", c); }

    // Reads of a property never set answer the type's zero (white for colours, as shaders default).
    void SetTexture(const std::string& property, std::shared_ptr<Texture> tex);
    std::shared_ptr<Texture> GetTexture(const std::string& property) const;
    void SetFloat(const std::string& property, float value);
    float GetFloat(const std::string& property) const;
    void SetInt(const std::string& property, int value) { SetFloat(property, static_cast<float>(value)); }
    int GetInt(const std::string& property) const { return static_cast<int>(GetFloat(property)); }
    void SetColor(const std::string& property, Color value);
    Color GetColor(const std::string& property) const;
    bool HasProperty(const std::string& property) const;

    void EnableKeyword(const std::string& keyword) { keywords_.insert(keyword); }
    void DisableKeyword(const std::string& keyword) { keywords_.erase(keyword); }
    bool IsKeywordEnabled(const std::string& keyword) const { return keywords_.count(keyword) > 0; }
    std::vector<std::string> shaderKeywords() const { return {keywords_.begin(), keywords_.end()}; }

private:
    std::map<std::string, std::shared_ptr<Texture>> textures_;
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
    std::set<std::string> keywords_;
};

}  // namespace engine
