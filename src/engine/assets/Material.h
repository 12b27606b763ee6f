#pragma once
// A material: the name of a shader and its parameters, read from a small JSON file.
//
//   {"shader": "UI/Default",
//    "parameters": {"_Color": [1, 0.5, 0.5, 1], "_Intensity": 2, "_MainTex": "ui/bg"}}
//
// A parameter is a number (float), an array of four numbers (colour or vector) or a string (the
// resource name of a texture). The renderer and effects read them by name.
#include "engine/assets/Asset.h"
#include "engine/core/Color.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tilehost::engine {

class Material : public Asset {
  public:
    static std::shared_ptr<Material> Create(std::string name, std::string shader);
    // Throws tilehost::Error naming `name` for malformed JSON or a parameter of another shape.
    static std::shared_ptr<Material> Parse(std::string name, std::string_view json);

    const std::string& Shader() const { return m_shader; }
    void SetShader(std::string shader) { m_shader = std::move(shader); }

    bool HasProperty(const std::string& property) const;
    // Unset properties read as 0, white and none.
    float GetFloat(const std::string& property) const;
    Color GetColor(const std::string& property) const;
    std::optional<std::string> GetTexture(const std::string& property) const;
    void SetFloat(const std::string& property, float value) { m_floats[property] = value; }
    void SetColor(const std::string& property, Color value) { m_colors[property] = value; }
    void SetTexture(const std::string& property, std::string texture)
    {
        m_textures[property] = std::move(texture);
    }

    const std::map<std::string, float>& Floats() const { return m_floats; }
    const std::map<std::string, Color>& Colors() const { return m_colors; }
    const std::map<std::string, std::string>& Textures() const { return m_textures; }

  private:
    Material(std::string name, std::string shader) : Asset(std::move(name)), m_shader(std::move(shader)) {}

    std::string m_shader;
    std::map<std::string, float> m_floats;
    std::map<std::string, Color> m_colors;
    std::map<std::string, std::string> m_textures;
};

} // namespace tilehost::engine
