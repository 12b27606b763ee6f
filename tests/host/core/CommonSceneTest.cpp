/*
 * Checks that AddDOVGameObject finds or creates a child below the object named "DOV" and puts a
 * component on it, looked up by its registered class name. The call takes no World argument, so
 * each test first builds its own World and registers Manager there.
 */
#include "host/core/Common.h"

#include "engine/core/Error.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

using namespace tilehost;

namespace {
class Manager : public engine::Behaviour {};
} // namespace

TEST(CommonAddDOVGameObject, CreatesTheChildAndComponentOnceAndFindsThemAfterwards)
{
    engine::World world;
    world.Registry().Register<Manager>("KSV.Manager").Application();
    auto& dov = world.CreateGameObject("DOV");

    engine::Component* first = host::Common::AddDOVGameObject("AudioManager", "KSV.Manager");
    // The class name also resolves without its "KSV." prefix. Getting the same pointer back, with
    // one child below "DOV", shows that the second call reused both object and component.
    engine::Component* second = host::Common::AddDOVGameObject("AudioManager", "Manager");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(dov.GetTransform().ChildCount(), 1);
    EXPECT_EQ(first->GetGameObject().Name(), "AudioManager");

    // A "/" name is a path of children that must exist below "DOV".
    auto& net = world.CreateGameObject("Net", &dov.GetTransform());
    world.CreateGameObject("Socket", &net.GetTransform());
    engine::Component* deep = host::Common::AddDOVGameObject("Net/Socket", "KSV.Manager");
    EXPECT_EQ(deep->GetGameObject().Name(), "Socket");
}

TEST(CommonAddDOVGameObject, FailsWithoutDOVOrForAnUnknownClass)
{
    engine::World world;
    world.Registry().Register<Manager>("KSV.Manager");
    // "DOV" does not exist yet, so this throw comes from the missing parent. It is created next,
    // which leaves the unknown class as the reason for the second throw.
    EXPECT_THROW(host::Common::AddDOVGameObject("A", "KSV.Manager"), Error);
    world.CreateGameObject("DOV");
    EXPECT_THROW(host::Common::AddDOVGameObject("A", "NoSuchClass"), Error);
}
