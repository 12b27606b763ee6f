#pragma once
// Objects named the way a tester names them: "Overlay/Login/LoginButton" walks from a root by
// child names; a segment "#last" is the last active child, "#N" the Nth active child (from 0), so
// "Overlay/Table/Hand/#last" is the hand's last shown tile. A name picks the first active child of
// that name (an object being destroyed this frame does not count).
#include "engine/core/Vector.h"

#include <string>
#include <string_view>

namespace tilehost::engine {

class GameObject;
class World;

struct ScenePathMatch {
    GameObject* object = nullptr; // active in the hierarchy, or nullptr
    std::string missing;          // why not: "no active child 'Login' under 'Overlay'"
};

// Throws tilehost::Error for a path that cannot name anything ("", "a//b", "#x").
void CheckScenePath(std::string_view path);
ScenePathMatch FindActiveObject(const World& world, std::string_view path);

// The centre of the object's RectTransform on the screen, in window pixels from the top-left
// (as input events give positions). Throws tilehost::Error when the object has no RectTransform.
Vector2 ScreenCentreOf(const GameObject& object, int screenHeight);

} // namespace tilehost::engine
