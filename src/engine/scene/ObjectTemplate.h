#pragma once
// A parsed template file: one object with its components and children, ready to be instantiated
// any number of times. Template files have the form {"object": {...}}; scene files the form
// {"objects": [...]}; both describe objects the same way (see SceneBuilder.h).
#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <string_view>

namespace tilehost::engine {

class ObjectTemplate {
  public:
    // Throws tilehost::Error naming `origin` when the text is not a template.
    static ObjectTemplate Parse(std::string_view text, std::string origin);

    const rapidjson::Value& Object() const { return (*m_document)["object"]; }
    const std::string& Origin() const { return m_origin; }

  private:
    ObjectTemplate(std::shared_ptr<rapidjson::Document> document, std::string origin)
        : m_document(std::move(document)), m_origin(std::move(origin))
    {
    }
    std::shared_ptr<const rapidjson::Document> m_document;
    std::string m_origin;
};

// Parses JSON text, with the position of the first error in the message.
rapidjson::Document ParseJsonDocument(std::string_view text, const std::string& origin);

} // namespace tilehost::engine
