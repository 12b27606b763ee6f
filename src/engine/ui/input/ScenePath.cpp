/*
 * Finds a scene object from a slash-separated path and works out where on the screen to touch it.
 * Segments splits the path, and FindActiveObject walks down from the roots, letting Pick choose
 * one shown object at each level. ChildIndex is the single reader of the "#" forms: CheckScenePath
 * uses it to reject bad paths early, and Pick and Describe use it during the walk. The walk does
 * not backtrack, so of two shown siblings with the same name only the first is searched.
 */
#include "engine/ui/input/ScenePath.h"

#include "engine/core/Error.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace tilehost::engine {

namespace {

bool Shown(const GameObject& object)
{
    return object.ActiveInHierarchy() && !object.IsDestroyPending() && !object.IsDestroyed();
}

// One leading slash is dropped; other empty parts are kept for CheckScenePath to refuse, as in
// "a//b" or "a/". The result has at least one entry, even for "", and its views point into `path`.
std::vector<std::string_view> Segments(std::string_view path)
{
    std::vector<std::string_view> parts;
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    while (true) {
        const auto slash = path.find('/');
        parts.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// -1 for "#last", N for "#N", -2 for a plain name.
int ChildIndex(std::string_view segment)
{
    if (segment.empty() || segment.front() != '#') return -2;
    if (segment == "#last") return -1;
    int index = -1;
    const auto [end, error] = std::from_chars(segment.data() + 1, segment.data() + segment.size(), index);
    // Refuses "#", "#-1", "#3x" and numbers too large for int. An object whose own name starts
    // with '#' therefore cannot be addressed by name.
    if (segment.size() < 2 || error != std::errc{} || end != segment.data() + segment.size() || index < 0)
        throw Error("'" + std::string(segment) + "' is neither \"#last\" nor \"#N\" with N from 0");
    return index;
}

GameObject* Pick(const std::vector<GameObject*>& candidates, std::string_view segment)
{
    const int index = ChildIndex(segment);
    if (index == -2) {
        auto it = std::find_if(candidates.begin(), candidates.end(),
                               [&](const GameObject* o) { return o->Name() == segment && Shown(*o); });
        return it == candidates.end() ? nullptr : *it;
    }
    // Indexes count shown objects only: with children A (inactive), B and C, "#0" is B and "#1" is
    // C.
    std::vector<GameObject*> shown;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(shown),
                 [](const GameObject* o) { return Shown(*o); });
    if (shown.empty()) return nullptr;
    if (index == -1) return shown.back();
    return index < static_cast<int>(shown.size()) ? shown[static_cast<std::size_t>(index)] : nullptr;
}

std::string Describe(std::string_view segment)
{
    const int index = ChildIndex(segment);
    if (index == -2) return "no active child '" + std::string(segment) + "'";
    if (index == -1) return "no active child";
    // "#2" needs three shown children, hence the + 1.
    return "fewer than " + std::to_string(index + 1) + " active children";
}

} // namespace

void CheckScenePath(std::string_view path)
{
    for (std::string_view segment : Segments(path)) {
        if (segment.empty()) throw Error("the object path '" + std::string(path) + "' has an empty part");
        ChildIndex(segment);
    }
}

ScenePathMatch FindActiveObject(const World& world, std::string_view path)
{
    const auto segments = Segments(path);
    GameObject* current = Pick(world.RootObjects(), segments.front());
    if (current == nullptr) return {nullptr, "no active root object '" + std::string(segments.front()) + "'"};
    std::string walked(segments.front());
    for (std::size_t i = 1; i < segments.size(); ++i) {
        std::vector<GameObject*> children;
        for (Transform* child : current->GetTransform().Children())
            children.push_back(&child->GetGameObject());
        GameObject* next = Pick(children, segments[i]);
        if (next == nullptr) return {nullptr, Describe(segments[i]) + " under '" + walked + "'"};
        // Adds the object's real name, so the message shows what a "#last" on the way stood for.
        walked += "/" + next->Name();
        current = next;
    }
    return {current, {}};
}

Vector2 ScreenCentreOf(const GameObject& object, int screenHeight)
{
    const auto* rect = dynamic_cast<const RectTransform*>(&object.GetTransform());
    if (rect == nullptr) throw Error("'" + object.Name() + "' has no RectTransform to find on the screen");
    Vector3 corners[4];
    rect->GetWorldCorners(corners);
    // The midpoint of two corners taken as a diagonal. World y runs upward and is flipped below:
    // on a screen 600 high, corner heights of 100 and 140 give 120, which becomes 480 from the
    // top.
    const float x = (corners[0].x + corners[2].x) / 2, y = (corners[0].y + corners[2].y) / 2;
    return {x, static_cast<float>(screenHeight) - y};
}

} // namespace tilehost::engine
