/*
 * Builds a Material from a small JSON text and answers lookups on its parameters. Parse checks the
 * document, makes the object through Create and files each parameter by its JSON type, through the
 * setters, into one of three maps: floats, colours or textures. Each getter searches just one of
 * those maps, so a property read as another type counts as unset.
 */
#include "engine/assets/Material.h"

#include "engine/assets/JsonFields.h"
#include "engine/core/Error.h"
#include "engine/scene/ObjectTemplate.h"

namespace tilehost::engine {

std::shared_ptr<Material> Material::Create(std::string name, std::string shader)
{
    // The constructor is private, which std::make_shared cannot reach, hence the plain new.
    return std::shared_ptr<Material>(new Material(std::move(name), std::move(shader)));
}

std::shared_ptr<Material> Material::Parse(std::string name, std::string_view text)
{
    const std::string where = "material " + name;
    const rapidjson::Document document = ParseJsonDocument(text, where);
    json::CheckObject(document, where);
    // The shader is mandatory: Require throws when it is absent, before any parameter is read.
    auto material =
        Create(name, json::String(json::Require(document, "shader", where), where + " \"shader\""));
    if (const rapidjson::Value* parameters = json::Find(document, "parameters")) {
        json::CheckObject(*parameters, where + " \"parameters\"");
        for (const auto& member : parameters->GetObject()) {
            // Built from pointer and length, so a name with a NUL inside is kept whole.
            const std::string property(member.name.GetString(), member.name.GetStringLength());
            const std::string what = where + " parameter \"" + property + "\"";
            if (member.value.IsNumber()) {
                material->SetFloat(property, static_cast<float>(json::Number(member.value, what)));
            } else if (member.value.IsString()) {
                material->SetTexture(property, json::String(member.value, what));
            } else if (member.value.IsArray()) {
                // Numbers throws unless there are exactly four, which keeps c[0] to c[3] in range.
                const auto c = json::Numbers(member.value, 4, what);
                material->SetColor(property, {c[0], c[1], c[2], c[3]});
            } else {
                throw Error(what + " must be a number, four numbers or a texture name");
            }
        }
    }
    return material;
}

bool Material::HasProperty(const std::string& property) const
{
    // True whichever map holds the name, so GetFloat can still return 0 for a property that exists
    // as a colour.
    return m_floats.contains(property) || m_colors.contains(property) || m_textures.contains(property);
}

float Material::GetFloat(const std::string& property) const
{
    auto it = m_floats.find(property);
    return it == m_floats.end() ? 0.0f : it->second;
}

Color Material::GetColor(const std::string& property) const
{
    auto it = m_colors.find(property);
    return it == m_colors.end() ? Color{} : it->second;
}

std::optional<std::string> Material::GetTexture(const std::string& property) const
{
    auto it = m_textures.find(property);
    if (it == m_textures.end()) return std::nullopt;
    return it->second;
}

} // namespace tilehost::engine
