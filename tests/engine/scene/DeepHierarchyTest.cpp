// Hierarchies far deeper than any call stack: every walk of them must be iterative, and building
// or tearing one down must take time in proportion to its size.
#include "engine/scene/Behaviour.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

namespace tilehost::engine::testing {
namespace {

constexpr int kDepth = 1'000'000;

class Counted : public Behaviour {
  public:
    static inline int awake = 0, enabled = 0, destroyed = 0;

  protected:
    void Awake() override { ++awake; }
    void OnEnable() override { ++enabled; }
    void OnDestroy() override { ++destroyed; }
};

// A chain of `depth` objects, each the only child of the one before; returns the deepest.
GameObject& Chain(World& world, GameObject& root, int depth)
{
    Transform* parent = &root.GetTransform();
    GameObject* last = &root;
    for (int i = 1; i < depth; ++i) {
        last = &world.CreateGameObject("n");
        last->GetTransform().SetParent(parent);
        parent = &last->GetTransform();
    }
    return *last;
}

TEST(DeepHierarchyTest, AMillionLevelsActivateFindAndDestroy)
{
    Counted::awake = Counted::enabled = Counted::destroyed = 0;
    World world;
    world.Registry().Register<Counted>("Counted");
    auto& root = world.CreateGameObject("root");
    GameObject& leaf = Chain(world, root, kDepth);
    leaf.AddComponent<Counted>();
    leaf.GetTransform().SetLocalPosition({1, 2, 3});
    EXPECT_FLOAT_EQ(leaf.GetTransform().Position().x, 1);
    EXPECT_EQ(&leaf.GetTransform().Root(), &root.GetTransform());

    root.SetActive(false);
    EXPECT_FALSE(leaf.ActiveInHierarchy());
    root.SetActive(true);
    EXPECT_TRUE(leaf.ActiveInHierarchy());
    EXPECT_EQ(Counted::enabled, 2);
    EXPECT_NE(root.GetComponentInChildren<Counted>(), nullptr);
    EXPECT_EQ(root.GetComponentsInChildren<Counted>().size(), 1u);

    // Moving a subtree with world placement kept walks the chain above it, not the stack.
    auto& other = world.CreateGameObject("other");
    other.GetTransform().SetParent(&leaf.GetTransform(), true);
    EXPECT_FLOAT_EQ(other.GetTransform().Position().x, 0);

    // A cycle is still refused, however far apart the two ends are.
    EXPECT_THROW(root.GetTransform().SetParent(&leaf.GetTransform()), Error);

    world.DestroyImmediate(&root);
    EXPECT_EQ(Counted::destroyed, 1);
    EXPECT_TRUE(world.RootObjects().empty());
}

TEST(DeepHierarchyTest, DeepChainsCloneAndOutliveTheirWorld)
{
    Counted::awake = Counted::destroyed = 0;
    {
        World world;
        world.Registry().Register<Counted>("Counted");
        auto& root = world.CreateGameObject("root");
        Chain(world, root, 100'000).AddComponent<Counted>();
        GameObject& copy = world.Instantiate(root);
        EXPECT_EQ(copy.GetComponentsInChildren<Counted>().size(), 1u);
        EXPECT_EQ(Counted::awake, 2);
        // A second chain left to the world's own teardown.
        Chain(world, world.CreateGameObject("left"), kDepth);
    }
    EXPECT_EQ(Counted::destroyed, 2);
}

} // namespace
} // namespace tilehost::engine::testing
