// Scene objects for scripts: Object, GameObject, Component, Behaviour, Transform, RectTransform,
// Vector3 and Quaternion, all in the current world.
#include "lua/BindEngine.h"
#include "lua/ScriptTask.h"

#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/World.h"

namespace tilehost::lua::detail {

using namespace tilehost::engine;

namespace {
// Looked up at each use, so the bindings can be registered before a world exists; a call made
// without one ends in a script error.
World& CurrentWorld()
{
    World* world = World::Current();
    if (world == nullptr) throw Error("no engine world is running");
    return *world;
}

// Turns a pointer from a script into a reference that is known to be live. The second argument
// names the calling function for the message, as in "Destroy: the object is nil or destroyed".
Object& Require(Object* o, const char* what)
{
    if (IsNull(o)) throw Error(std::string(what) + ": the object is nil or destroyed");
    return *o;
}

// IsNull(x): true for nil and for a destroyed object (which every other member refuses).
int IsNullObject(lua_State* L)
{
    // Works on the box itself, because the usual conversion to an object could not tell a
    // destroyed one apart without refusing it.
    Box* box = ToBox(L, 1);
    // Missing and nil arguments count as null, and so does a box whose target is gone. A live
    // object gives false, and so does a value that has no box, which is why box is tested before
    // it is dereferenced.
    lua_pushboolean(L, lua_isnoneornil(L, 1) || (box && BoxTarget(*box) == nullptr));
    return 1;
}

// StartCoroutine(fn or coroutine [, name]) → task handle.
int StartCoroutine(lua_State* L)
{
    // The body throws C++ exceptions, which must not pass through Lua's own call frames, so it
    // runs inside Guard.
    return Guard(L, [&] {
        // Called with a colon, so the behaviour is argument 1, the routine argument 2 and the
        // optional name argument 3.
        Behaviour* self = ToObject<Behaviour>(L, 1);
        if (self == nullptr) ThrowExpected(L, 1, "Engine.Behaviour");
        // lua_isstring also accepts numbers, which lua_tostring converts: a name given as 7
        // becomes "7". The text is copied at once, so it doesn't depend on Lua keeping the string.
        // Without a name the task gets an empty one.
        std::string name = lua_isstring(L, 3) ? lua_tostring(L, 3) : "";
        // Builds the step from the function or coroutine at index 2; the next line moves it into
        // the behaviour, which runs it from then on.
        auto step = MakeScriptTask(L, 2);
        // The pushed handle is the single result. A script needs it to stop a task that was
        // started without a name.
        Convert<TaskHandle>::Push(L, self->StartTask(std::move(step), name));
        return 1;
    });
}

// StopCoroutine(handle or name).
int StopCoroutine(lua_State* L)
{
    // Guarded for the same reason as StartCoroutine: a wrong first argument is reported by
    // throwing.
    return Guard(L, [&] {
        Behaviour* self = ToObject<Behaviour>(L, 1);
        if (self == nullptr) ThrowExpected(L, 1, "Engine.Behaviour");
        // The type test is strict, so a number is not taken for a name, and a task named with 7 is
        // stopped with "7". Anything that is neither a string nor a task handle falls through both
        // branches without an error.
        if (lua_type(L, 2) == LUA_TSTRING)
            self->StopTask(std::string_view(lua_tostring(L, 2)));
        else if (TaskHandle* task = ToObject<TaskHandle>(L, 2))
            self->StopTask(*task);
        // No results: the script isn't told whether a task was found.
        return 0;
    });
}
} // namespace

// Each base is registered before the classes that name it: Object, then GameObject and Component,
// then Behaviour and Transform, then RectTransform. The asset, audio and other area functions
// build on Object and Behaviour, so this one has to stay first in BindEngine.
void BindEngineScene(Registry& r)
{
    r.Class<Vector3>("Engine.Vector3")
        .Factory([](float x, float y, float z) {
            return Vector3{x, y, z};
        })
            .Doc("x, y, z", "the vector (x, y, z)")
        .Field("x", &Vector3::x)
        .Doc("the x component")
        .Field("y", &Vector3::y)
        .Doc("the y component")
        .Field("z", &Vector3::z)
        .Doc("the z component");

    // Scripts can make a rotation from raw components, from Euler angles or as the identity. Just
    // the first needs a check, since arbitrary components need not form a rotation.
    r.Class<Quaternion>("Engine.Quaternion")
        .Factory([](float x, float y, float z, float w) {
            Quaternion q{x, y, z, w};
            // Normalize divides by the length: (0, 3, 0, 4) has length 5 and becomes (0, 0.6, 0,
            // 0.8). A zero or non-finite length can't be divided by, so it is refused here before
            // it can spoil a transform.
            if (!q.Normalize()) throw Error("a quaternion must be finite and not all zero");
            return q;
        })
        .Doc("x, y, z, w", "the rotation (x, y, z, w), scaled to unit length")
        .Field("x", &Quaternion::x)
        .Doc("the x component")
        .Field("y", &Quaternion::y)
        .Doc("the y component")
        .Field("z", &Quaternion::z)
        .Doc("the z component")
        .Field("w", &Quaternion::w)
        .Doc("the w component")
        .Property("eulerAngles", &Quaternion::EulerAngles)
        .Doc("the Euler angles in degrees, each in [0, 360)")
        .Static("Euler",
                [](float x, float y, float z) {
                    // The braces pack the three angles into a Vector3, so both Euler forms share
                    // one calculation and one rotation order.
                    return Quaternion::Euler({x, y, z});
                })
        .Doc("x, y, z", "the rotation by z, then x, then y degrees")
        .Static("Euler", [](Vector3 degrees) { return Quaternion::Euler(degrees); })
        .Doc("angles", "the rotation by the Euler angles (a Vector3 of degrees)")
        .StaticProperty("identity", [] { return Quaternion::Identity(); })
        .Doc("no rotation");

    // Destroy and DestroyImmediate take a pointer so that Require can answer nil or a destroyed
    // object with its own message. DontDestroyOnLoad and Instantiate take references and leave
    // that to the argument conversion. Destroy waits for the end of the frame, so prefer it while
    // other code may still use the object this frame.
    r.Class<Object>("Engine.Object")
        .Property(
            "name", [](const Object& o) { return o.Name(); },
            [](Object& o, std::string n) { o.SetName(std::move(n)); })
            .Doc("the object's name")
        .Method("GetInstanceID", &Object::InstanceId)
        .Doc("the object's unique number")
        .RawStatic("IsNull", IsNullObject)
        .Doc("obj", "whether obj is nil or a destroyed engine object")
        .Static("Destroy", [](Object* o) { CurrentWorld().Destroy(&Require(o, "Destroy")); })
        .Doc("obj", "destroys obj at the end of the frame")
        .Static("DestroyImmediate",
                [](Object* o) { CurrentWorld().DestroyImmediate(&Require(o, "DestroyImmediate")); })
        .Doc("o", "destroys o at once; an error when it is nil or destroyed")
        .Static("DontDestroyOnLoad", [](GameObject& go) { CurrentWorld().DontDestroyOnLoad(go); })
        .Doc("go", "keeps the root object go when another scene is loaded")
        .Static("Instantiate",
                [](GameObject& original) -> GameObject& { return CurrentWorld().Instantiate(original); })
                .Doc("original", "a copy of original and its children")
        .Static("Instantiate", [](GameObject& original, Transform* parent) -> GameObject& {
            // The explicit GameObject& return type above is needed: a deduced one would drop the
            // reference and try to return the object by value.
            return CurrentWorld().Instantiate(original, parent);
        })
            .Doc("original, parent", "a copy of original and its children, under parent");

    // Both factories create the object in the current world, so they throw when none is running.
    // The active flag is read through activeSelf but changed through SetActive. An object with
    // activeSelf true below an inactive parent has activeInHierarchy false. Components are added
    // and found by class name, given as a string.
    r.Class<GameObject>("Engine.GameObject")
        .Base<Object>()
        .Factory(
            [](std::string name) -> GameObject& { return CurrentWorld().CreateGameObject(std::move(name)); })
            .Doc("name", "a new object of that name in the current scene")
        .Factory([]() -> GameObject& { return CurrentWorld().CreateGameObject("New Game Object"); })
        .Doc("a new object \"New Game Object\" in the scene")
        .Property("activeSelf", &GameObject::ActiveSelf)
        .Doc("the object's own active flag")
        .Property("activeInHierarchy", &GameObject::ActiveInHierarchy)
        .Doc("whether it and all its parents are active")
        .Property("transform", [](const GameObject& go) -> Transform& { return go.GetTransform(); })
        .Doc("the object's transform")
        .Method("SetActive", &GameObject::SetActive)
        .Doc("value", "sets the object's own active flag")
        .Method("AddComponent", [](GameObject& go, std::string_view cls) { return go.AddComponent(cls); })
        .Doc("className", "adds a component of the class (plain or namespaced name)")
        .Method("GetComponent",
                [](const GameObject& go, std::string_view cls) { return go.GetComponent(cls); })
        .Doc("cls", "the first component of class cls on the object, or nil")
        .Static("Find", [](std::string_view name) { return CurrentWorld().Find(name); })
        .Doc("name", "the first active object of that name or path (\"DOV/Lobby\"), or nil");

    // Has no factory: components come from GameObject's AddComponent. GetComponent asks the owning
    // object, so it can find the component's siblings and gives the same result as calling it on
    // gameObject.
    r.Class<Component>("Engine.Component")
        .Base<Object>()
        .Property("gameObject", [](const Component& c) -> GameObject& { return c.GetGameObject(); })
        .Doc("the object the component is on")
        .Property("transform", [](const Component& c) -> Transform& { return c.GetTransform(); })
        .Doc("its object's transform")
        .Method("GetComponent",
                [](const Component& c, std::string_view cls) { return c.GetGameObject().GetComponent(cls); })
        .Doc("cls", "the first component of class cls on the component's object, or nil");

    // StartCoroutine and StopCoroutine are raw because their arguments vary in type: a function or
    // a coroutine, a handle or a name. They read the Lua stack themselves, while the other members
    // use the typed conversion.
    r.Class<Behaviour>("Engine.Behaviour")
        .Base<Component>()
        .Property("enabled", &Behaviour::Enabled, &Behaviour::SetEnabled)
        .Doc("whether it gets its per-frame calls")
        .Property("isActiveAndEnabled", &Behaviour::IsActiveAndEnabled)
        .Doc("enabled on an active object")
        .RawMethod("StartCoroutine", StartCoroutine)
        .Doc("routine, ...", "runs the coroutine routine a step per frame, resuming on what it yields")
        .RawMethod("StopCoroutine", StopCoroutine)
        .Doc("coroutine", "stops a coroutine it started (by its handle or name)")
        .Method("StopAllCoroutines", &Behaviour::StopAllTasks)
        .Doc("stops every coroutine it started");

    // SetParent is called with one or two arguments, so lambdas pick the form; the parent setter
    // uses the short one. Take a child at local (1, 0, 0) under an unrotated, unscaled parent at
    // (5, 0, 0). Moved to the top with the short form, it keeps local (1, 0, 0) and jumps to world
    // (1, 0, 0); with worldStays true it stays at world (6, 0, 0).
    r.Class<Transform>("Engine.Transform")
        .Base<Component>()
        .Property("parent", &Transform::Parent, [](Transform& t, Transform* p) { t.SetParent(p); })
        .Doc("the parent transform, nil at the top; setting it keeps the local position")
        .Method("SetParent", [](Transform& t, Transform* p) { t.SetParent(p); })
        .Doc("p", "moves the transform under p (nil: to the top), keeping its local position")
        .Method("SetParent", [](Transform& t, Transform* p, bool worldStays) { t.SetParent(p, worldStays); })
        .Doc("p, worldStays", "the same, keeping the world position when worldStays")
        .Property("childCount", &Transform::ChildCount)
        .Doc("the number of children")
        .Method("GetChild", &Transform::GetChild)
        .Doc("index", "the child at index (from 0)")
        .Method("Find", &Transform::Find)
        .Doc("name", "the child of that name or path below it, or nil")
        .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
        .Doc("the position among the parent's children")
        .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
        .Doc("index", "moves the transform to that position among its siblings (clamped)")
        .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
        .Doc("moves the transform before its siblings")
        .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
        .Doc("moves the transform after its siblings")
        .Property("localPosition", &Transform::LocalPosition, &Transform::SetLocalPosition)
        .Doc("position relative to the parent")
        .Property("localScale", &Transform::LocalScale, &Transform::SetLocalScale)
        .Doc("scale relative to the parent")
        .Property("position", &Transform::Position, &Transform::SetPosition)
        .Doc("position in the world")
        .Property("localRotation", &Transform::LocalRotation, &Transform::SetLocalRotation)
        .Doc("rotation relative to the parent (a Quaternion)")
        .Property("rotation", &Transform::Rotation, &Transform::SetRotation)
        .Doc("rotation in the world (a Quaternion)")
        .Property("localEulerAngles", &Transform::LocalEulerAngles, &Transform::SetLocalEulerAngles)
        .Doc("rotation relative to the parent as Euler angles in degrees, each in [0, 360)")
        .Property("eulerAngles", &Transform::EulerAngles, &Transform::SetEulerAngles)
        .Doc("rotation in the world as Euler angles in degrees")
        .Method("Rotate",
                [](Transform& t, float x, float y, float z) {
                    // Packs the angles into a Vector3 and calls the function that the second
                    // overload binds directly, so both turn alike.
                    t.Rotate({x, y, z});
                })
        .Doc("x, y, z", "turns by the Euler angles in degrees about its own axes")
        .Method("Rotate", &Transform::Rotate)
        .Doc("angles", "the same with a Vector3 of degrees");

    using Axis = RectTransform::Axis;
    using Edge = RectTransform::Edge;
    // Size depends on the anchors. With anchors at 0 and 1 across a parent 800 wide, a sizeDelta.x
    // of -20 gives a width of 780; with both anchors at the same point, sizeDelta is the size
    // itself. The offsets describe the same rectangle: offsetMin.x 10 and offsetMax.x -10 also
    // give -20. Setting one of these properties therefore shows in the others.
    r.Class<RectTransform>("Engine.RectTransform")
        .Base<Transform>()
        .Property("anchorMin", &RectTransform::AnchorMin, &RectTransform::SetAnchorMin)
        .Doc("the lower-left anchor, in fractions of the parent's rectangle")
        .Property("anchorMax", &RectTransform::AnchorMax, &RectTransform::SetAnchorMax)
        .Doc("the upper-right anchor, in fractions of the parent's rectangle")
        .Property("pivot", &RectTransform::Pivot, &RectTransform::SetPivot)
        .Doc("the point the rectangle turns and scales about, in fractions of its size")
        .Property("anchoredPosition", &RectTransform::AnchoredPosition, &RectTransform::SetAnchoredPosition)
        .Doc("the pivot's position relative to the anchors")
        .Property("sizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta)
        .Doc("the size beyond the distance between the anchors")
        .Property("offsetMin", &RectTransform::OffsetMin, &RectTransform::SetOffsetMin)
        .Doc("the lower-left corner relative to the lower-left anchor")
        .Property("offsetMax", &RectTransform::OffsetMax, &RectTransform::SetOffsetMax)
        .Doc("the upper-right corner relative to the upper-right anchor")
        .Property("rect", &RectTransform::GetRect)
        .Doc("the rectangle in local space, its pivot at the origin")
        .Method("SetSizeWithCurrentAnchors", &RectTransform::SetSizeWithCurrentAnchors)
        .Doc("axis, size", "sets the size along axis, keeping anchors and pivot")
        .Method("SetInsetAndSizeFromParentEdge", &RectTransform::SetInsetAndSizeFromParentEdge)
        .Doc("edge, inset, size", "anchors to the parent's edge, inset from it, with size along that axis")
        .Method("GetWorldCorners",
                [](const RectTransform& t) {
                    // GetWorldCorners writes into an array supplied by the caller, which must have
                    // room for four corners.
                    Vector3 c[4];
                    t.GetWorldCorners(c);
                    // Copies the corners out, since the local array ends with this lambda; c + 4
                    // is one past the last corner.
                    return std::vector<Vector3>(c, c + 4);
                })
                    .Doc("the world corners: lower-left, upper-left, upper-right, lower-right")
        .Method("TransformPoint", &Transform::TransformPoint)
        .Doc("point", "the world position of the local point")
        .Method("InverseTransformPoint", &Transform::InverseTransformPoint)
        .Doc("point", "the local position of the world point (a zero scale maps to zero)");
    // The edge given to SetInsetAndSizeFromParentEdge also selects the axis: Left and Right set
    // the width, Top and Bottom the height.
    r.Enum<Edge>(
        "Engine.RectTransform.Edge",
        {{"Left", Edge::Left}, {"Right", Edge::Right}, {"Top", Edge::Top}, {"Bottom", Edge::Bottom}});
    // Used by SetSizeWithCurrentAnchors: Horizontal sets the width and Vertical the height.
    r.Enum<Axis>("Engine.RectTransform.Axis",
                 {{"Horizontal", Axis::Horizontal}, {"Vertical", Axis::Vertical}});
}

} // namespace tilehost::lua::detail
