/*
 * Reads a sheet's JSON and cuts its texture into named sprites. Parse takes the sheet-wide
 * settings first, because the pixels per unit go into each sprite, then walks the list, converts
 * each rect to the lower-left origin and leaves the range checks to Sprite::Create. The first bad
 * entry throws, so a caller gets a complete sheet or none. The sprites share the one texture, and
 * Find searches the finished list by name.
 */
#include "engine/assets/SpriteSheet.h"

#include "engine/assets/JsonFields.h"
#include "engine/core/Error.h"
#include "engine/scene/ObjectTemplate.h"

#include <unordered_set>

namespace tilehost::engine {

SpriteSheet SpriteSheet::Parse(std::string_view json, std::shared_ptr<Texture> texture,
                               const std::string& origin)
{
    if (!texture) throw Error("sprite sheet " + origin + ": no texture");
    const rapidjson::Document document = ParseJsonDocument(json, "sprite sheet " + origin);
    const std::string where = "sprite sheet " + origin + ": ";
    if (!document.IsObject()) throw Error(where + "the file must be a JSON object");

    float pixelsPerUnit = 100.0f;
    if (auto it = document.FindMember("pixelsPerUnit"); it != document.MemberEnd()) {
        if (!it->value.IsNumber()) throw Error(where + "\"pixelsPerUnit\" must be a number");
        // Only the type is checked here; zero or a negative value is refused by Sprite::Create,
        // and so goes unnoticed when the list is empty.
        pixelsPerUnit = static_cast<float>(it->value.GetDouble());
    }
    if (auto it = document.FindMember("filter"); it != document.MemberEnd()) {
        // A value that is not a string becomes empty text and ends in the same error as an unknown
        // filter name. The filter is set on the shared texture, so it affects its other users too.
        const std::string filter = it->value.IsString() ? it->value.GetString() : "";
        if (filter == "point")
            texture->SetFilter(FilterMode::Point);
        else if (filter == "bilinear")
            texture->SetFilter(FilterMode::Bilinear);
        else
            throw Error(where + "\"filter\" must be \"point\" or \"bilinear\"");
    }
    auto list = document.FindMember("sprites");
    if (list == document.MemberEnd() || !list->value.IsArray())
        throw Error(where + "\"sprites\" must be an array");

    SpriteSheet sheet;
    sheet.m_texture = texture;
    std::unordered_set<std::string> names;
    std::size_t index = 0;
    for (const auto& entry : list->value.GetArray()) {
        // Until the name is known, errors give the entry's position, counted from 0.
        const std::string item = where + "sprite #" + std::to_string(index++);
        if (!entry.IsObject()) throw Error(item + " must be an object");
        auto name = entry.FindMember("name");
        if (name == entry.MemberEnd() || !name->value.IsString() || name->value.GetStringLength() == 0)
            throw Error(item + " needs a non-empty \"name\"");
        const std::string spriteName(name->value.GetString(), name->value.GetStringLength());
        const std::string what = where + "sprite \"" + spriteName + "\"";
        // insert reports false for a name already seen; a duplicate could not be reached through
        // Find, which stops at the first match.
        if (!names.insert(spriteName).second) throw Error(what + " is listed twice");

        auto rect = entry.FindMember("rect");
        if (rect == entry.MemberEnd()) throw Error(what + " needs a \"rect\"");
        // In an image 64 high, the rect [0, 0, 32, 16] gets y = 64 - 0 - 16 = 48. One that reaches
        // below the image gets a negative y, which Sprite::Create refuses.
        const auto r = json::Numbers(rect->value, 4, what + " \"rect\"");
        // From the image's top-left corner to the sprite's lower-left origin.
        const Rect lowerLeft{r[0], static_cast<float>(texture->Height()) - r[1] - r[3], r[2], r[3]};

        Vector2 pivot{0.5f, 0.5f};
        if (auto it = entry.FindMember("pivot"); it != entry.MemberEnd()) {
            const auto p = json::Numbers(it->value, 2, what + " \"pivot\"");
            pivot = {p[0], p[1]};
        }
        SpriteBorder border;
        if (auto it = entry.FindMember("border"); it != entry.MemberEnd()) {
            const auto b = json::Numbers(it->value, 4, what + " \"border\"");
            // The file's order, left, bottom, right, top, is the member order of SpriteBorder.
            border = {b[0], b[1], b[2], b[3]};
        }
        try {
            sheet.m_sprites.push_back(
                Sprite::Create(spriteName, texture, lowerLeft, pivot, border, pixelsPerUnit));
        } catch (const Error& error) {
            // The sprite's own message names the sprite but not the sheet, so the sheet is put in
            // front. A rect quoted in it is the converted one, with y measured from the bottom.
            throw Error(where + error.what());
        }
    }
    return sheet;
}

std::shared_ptr<Sprite> SpriteSheet::Find(std::string_view name) const
{
    // A linear search in file order, comparing names exactly, with case.
    for (const auto& sprite : m_sprites)
        if (sprite->Name() == name) return sprite;
    return nullptr;
}

} // namespace tilehost::engine
