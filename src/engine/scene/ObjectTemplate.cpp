/*
 * Turns JSON text into a document and checks that it has the shape of a template. Parse errors and
 * shape errors both throw with the origin in front.
 */
#include "engine/scene/ObjectTemplate.h"

#include "engine/core/Error.h"

#include <rapidjson/error/en.h>

namespace tilehost::engine {

rapidjson::Document ParseJsonDocument(std::string_view text, const std::string& origin)
{
    rapidjson::Document document;
    // Iterative: deeply nested input must not exhaust the stack.
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document.HasParseError())
        throw Error(origin + ": invalid JSON at offset " + std::to_string(document.GetErrorOffset()) + ": " +
                    rapidjson::GetParseError_En(document.GetParseError()));
    return document;
}

ObjectTemplate ObjectTemplate::Parse(std::string_view text, std::string origin)
{
    // Shared, so copies of a template use one parsed document.
    auto document = std::make_shared<rapidjson::Document>(ParseJsonDocument(text, origin));
    // The order matters: members may only be looked up on an object, and operator[] needs the
    // member to exist.
    if (!document->IsObject() || !document->HasMember("object") || !(*document)["object"].IsObject())
        throw Error(origin + ": a template needs an \"object\"");
    return ObjectTemplate(std::move(document), std::move(origin));
}

} // namespace tilehost::engine
