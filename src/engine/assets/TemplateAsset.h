#pragma once
// A scene-object template as a loaded asset: the parsed template file, ready to be instantiated
// (World::Instantiate) any number of times.
#include "engine/assets/Asset.h"
#include "engine/scene/ObjectTemplate.h"

#include <memory>
#include <string>
#include <string_view>

namespace tilehost::engine {

class TemplateAsset : public Asset {
  public:
    // Throws tilehost::Error naming `name` when the text is not a template.
    static std::shared_ptr<TemplateAsset> Parse(std::string name, std::string_view json)
    {
        auto parsed = ObjectTemplate::Parse(json, name);
        return std::shared_ptr<TemplateAsset>(new TemplateAsset(std::move(name), std::move(parsed)));
    }

    const ObjectTemplate& Template() const { return m_template; }

  private:
    TemplateAsset(std::string name, ObjectTemplate parsed)
        : Asset(std::move(name)), m_template(std::move(parsed))
    {
    }

    ObjectTemplate m_template;
};

} // namespace tilehost::engine
