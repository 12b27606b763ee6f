#pragma once
// Builds objects from their description in a scene or template file, and describes live objects
// the same way for cloning. One object:
//
//     {"name": "Keep", "id": "keep", "active": true, "dontDestroyOnLoad": true,
//      "transform": {"localPosition": [0, 0, 0], "localScale": [1, 1, 1],
//                    "localEulerAngles": [0, 0, 30]},   (degrees; or "localRotation": [x, y, z, w])
//      "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
//                        "anchoredPosition": [0, 0], "sizeDelta": [0, 0]},   (instead of transform)
//      "components": [{"type": "Game.AudioManager", "id": "audio", "enabled": true,
//                      "fields": {"volume": 0.5, "target": {"ref": "keep"}}}],
//      "children": [ ... ]}
//
// Every key but "name" is optional. Ids are local to the file and shared by objects and
// components. All objects are made first, then fields are read (so references may point
// forward), then the new roots take their active flags, which runs Awake and OnEnable.
#include "engine/scene/ObjectTemplate.h"

#include "engine/scene/Handle.h"

#include <any>
#include <string>
#include <vector>

namespace tilehost::engine {

class GameObject;
class Transform;
class World;

// What a description of a live object refers to outside itself: asset values and objects
// outside the described hierarchy, by index.
struct CloneSideTable {
    std::vector<std::any> assets;
    std::vector<Handle<Object>> outside;
};

// Objects made from descriptions but not yet active: nothing has woken, every field is read.
struct PreparedObjects {
    std::vector<Handle<GameObject>> roots;
    std::vector<bool> active; // each root's own active flag from its description
};

class SceneBuilder {
  public:
    // The first half of Build: makes the objects, inactive. On an error nothing is left behind.
    static PreparedObjects Prepare(World& world, const rapidjson::Value& objects, Transform* parent,
                                   const std::string& origin);
    // The second half: gives each surviving root its active flag, which runs Awake and OnEnable.
    static std::vector<GameObject*> Activate(const PreparedObjects& prepared);

    // Builds each description of the array `objects` (or the one object) under `parent`, or as
    // roots. On an error the objects made so far are destroyed and a tilehost::Error naming
    // `origin` is thrown.
    static std::vector<GameObject*> Build(World& world, const rapidjson::Value& objects, Transform* parent,
                                          const std::string& origin);

    // A template document {"object": {...}} of a live object and its descendants. References to
    // objects outside it and loaded asset values go to the side table.
    static rapidjson::Document Describe(const GameObject& root, CloneSideTable& side);

    // Builds a description made by Describe, with its side table, under `parent`.
    static GameObject& BuildClone(World& world, const rapidjson::Value& object, Transform* parent,
                                  const CloneSideTable& side);
};

} // namespace tilehost::engine
