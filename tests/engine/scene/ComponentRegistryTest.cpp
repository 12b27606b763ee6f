#include "engine/scene/ComponentRegistry.h"

#include "engine/scene/Behaviour.h"

#include <gtest/gtest.h>

namespace tilehost::engine::testing {
namespace {

class NamespacedWidget : public Behaviour {};
class PlainWidget : public Behaviour {};
class GameWidget : public Behaviour {};

// Answers are remembered by name; each registration may change one, so none outlives it.
TEST(ComponentRegistryTest, RememberedAnswersFollowLaterRegistrations)
{
    ComponentRegistry r;
    r.Register<NamespacedWidget>("UI.Widget");
    ASSERT_NE(r.Resolve("Widget"), nullptr);
    EXPECT_EQ(r.Resolve("Widget")->type, typeid(NamespacedWidget)); // by plain name

    r.Register<PlainWidget>("Widget");
    EXPECT_EQ(r.Resolve("Widget")->type, typeid(PlainWidget)); // a full name wins over a plain one

    r.Register<GameWidget>("Game.Widget").Application();
    EXPECT_EQ(r.Resolve("Game.Widget")->type, typeid(GameWidget));
    EXPECT_EQ(r.Resolve("Widget")->type, typeid(PlainWidget));
    EXPECT_EQ(r.Resolve(std::string_view("UI.Widget!").substr(0, 9))->type, typeid(NamespacedWidget));
    EXPECT_EQ(r.Resolve("Nothing"), nullptr);
}

} // namespace
} // namespace tilehost::engine::testing
