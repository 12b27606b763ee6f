/*
 * Checks UI hit testing and pointer events from two sides. The raycast tests build a small scene,
 * run a frame and compare the names of the objects hit, front to back. The event tests play
 * scripted mouse and touch lines and compare what the target's handlers recorded, order included.
 * The last test drives the static Input state directly, one queued batch per frame. Raycast
 * positions count y up from the bottom of an 800 x 600 screen, while scripted ones count it down
 * from the top.
 */
#include "engine/ui/UiFixture.h"
#include "engine/ui/canvas/CanvasGroup.h"
#include "engine/ui/canvas/Mask.h"
#include "engine/ui/events/EventSystem.h"
#include "engine/ui/events/EventTrigger.h"
#include "engine/ui/events/ExecuteEvents.h"

#include <string>
#include <vector>

namespace tilehost::engine::testing {
namespace {

// Records the pointer events its object gets.
struct Recorder : Behaviour,
                  IPointerEnterHandler,
                  IPointerExitHandler,
                  IPointerDownHandler,
                  IPointerUpHandler,
                  IPointerClickHandler,
                  IBeginDragHandler,
                  IDragHandler,
                  IEndDragHandler,
                  IScrollHandler {
    std::vector<std::string> log;
    void OnPointerEnter(PointerEventData&) override { log.push_back("enter"); }
    void OnPointerExit(PointerEventData&) override { log.push_back("exit"); }
    void OnPointerDown(PointerEventData&) override { log.push_back("down"); }
    void OnPointerUp(PointerEventData&) override { log.push_back("up"); }
    void OnPointerClick(PointerEventData& d) override
    {
        // The count goes into the entry so that a double click reads click1, click2 and not two
        // equal lines.
        log.push_back("click" + std::to_string(d.clickCount));
    }
    void OnBeginDrag(PointerEventData&) override { log.push_back("begin"); }
    void OnDrag(PointerEventData& d) override
    {
        log.push_back("drag " + std::to_string(static_cast<int>(d.delta.x)));
    }
    void OnEndDrag(PointerEventData&) override { log.push_back("end"); }
    void OnScroll(PointerEventData& d) override
    {
        log.push_back("scroll " + std::to_string(static_cast<int>(d.scrollDelta.y)));
    }
};

// Refuses hits in the left half of its rect.
struct RightHalfOnly : Behaviour, ICanvasRaycastFilter {
    // p is in screen pixels and 400 is the middle of the screen, so this fits only objects centred
    // there; the rect itself is not read.
    bool IsRaycastLocationValid(Vector2 p) const override { return p.x >= 400; }
};

class EventsTest : public UiFixture {
  protected:
    // The frame runs before the cast so that objects and settings changed since the last check are
    // laid out and in force.
    std::vector<std::string> HitsAt(float x, float y)
    {
        Frame();
        PointerEventData data;
        data.position = {x, y};
        std::vector<RaycastResult> hits;
        EventSystem::current()->RaycastAll(data, hits);
        std::vector<std::string> names;
        for (const auto& h : hits)
            names.push_back(h.GetGameObject()->Name());
        return names;
    }
};

TEST_F(EventsTest, RaycastOrderHonoursGroupsMasksAndFilters)
{
    GameObject& back = MakeCanvas("back");
    GameObject& front = MakeCanvas("front");
    front.GetComponent<Canvas>()->sortingOrder = 2;
    Make("floor", back, {{0, 0}, {1, 1}, {0, 0}, {0, 0}}).AddComponent<Graphic>();
    // Covers x 300 to 500. It has no Graphic, so it is not in the hits itself and only limits its
    // child.
    GameObject& panel = Make("panel", back, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}});
    panel.AddComponent<RectMask2D>();
    // Twice as wide as the panel, from x 200 to 600: (550, 300) is inside this rect but outside
    // the mask.
    Make("card", panel, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 50}}).AddComponent<Graphic>();
    Make("badge", front, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {20, 20}}).AddComponent<Graphic>();
    // Same spot as the badge, so it would show up at (400, 300) if it were a raycast target.
    Make("ghost", front, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {20, 20}})
        .AddComponent<Graphic>()
        ->raycastTarget = false;

    EXPECT_EQ(HitsAt(400, 300), (std::vector<std::string>{"badge", "card", "floor"}));
    EXPECT_EQ(HitsAt(550, 300), (std::vector<std::string>{"floor"})); // the card, clipped away there

    auto* group = panel.AddComponent<CanvasGroup>();
    // Set on the panel, but it is the card that drops out: the group's setting reaches its
    // descendants.
    group->SetBlocksRaycasts(false);
    EXPECT_EQ(HitsAt(400, 300), (std::vector<std::string>{"badge", "floor"}));
    group->SetBlocksRaycasts(true);
    panel.AddComponent<RightHalfOnly>();
    // 390 is the badge's left edge (400 - 10), and the edge counts as inside. The filter on the
    // panel refuses this x for the card below it, not for the badge or the floor.
    EXPECT_EQ(HitsAt(390, 300), (std::vector<std::string>{"badge", "floor"}));
    EXPECT_EQ(HitsAt(405, 300), (std::vector<std::string>{"badge", "card", "floor"}));
}

TEST_F(EventsTest, TurnedGraphicsAndMasksAreHitWhereTheyAreDrawn)
{
    GameObject& canvas = MakeCanvas();
    Make("floor", canvas, {{0, 0}, {1, 1}, {0, 0}, {0, 0}}).AddComponent<Graphic>();
    GameObject& card = Make("card", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 40}});
    card.AddComponent<Graphic>();
    Rect(card).SetLocalEulerAngles({0, 0, 90}); // now 40 wide and 200 tall about the centre
    // 80 above the centre is inside only if the turn counts: half the height is 100 turned, 20
    // unturned. The next point, 80 to the right, is the reverse.
    EXPECT_EQ(HitsAt(400, 380), (std::vector<std::string>{"card", "floor"}));
    EXPECT_EQ(HitsAt(480, 300), (std::vector<std::string>{"floor"}));

    // A turned parent carries its child round: 100 right of the arm's centre becomes 100 up.
    GameObject& arm = Make("arm", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    Rect(arm).SetLocalEulerAngles({0, 0, 90});
    Make("hand", arm, {{0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {20, 20}}).AddComponent<Graphic>();
    // The hand is now centred on (400, 400), and the card's upper end reaches y 400, so both are
    // hit. The next point is where the hand would be if the arm's turn were ignored.
    EXPECT_EQ(HitsAt(405, 395), (std::vector<std::string>{"hand", "card", "floor"}));
    EXPECT_EQ(HitsAt(495, 300), (std::vector<std::string>{"floor"}));

    // A mask turned 45 degrees lets hits through on its diamond only.
    Rect(card).SetLocalEulerAngles({0, 0, 0});
    // Centred on (400, 100), with a half diagonal of about 70.7. Once turned, a point is inside
    // when its x and y distances add up to no more than that: 65 + 0 passes, 45 + 45 does not.
    GameObject& window = Make("window", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, -200}, {100, 100}});
    window.AddComponent<Graphic>();
    window.AddComponent<Mask>();
    Rect(window).SetLocalEulerAngles({0, 0, 45});
    // Covers both test points even when turned with the window, so it is the mask that decides
    // whether it is hit.
    Make("view", window, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400}}).AddComponent<Graphic>();
    EXPECT_EQ(HitsAt(465, 100), (std::vector<std::string>{"view", "window", "floor"})); // a tip
    EXPECT_EQ(HitsAt(445, 145), (std::vector<std::string>{"floor"}));                   // an upright corner
}

TEST_F(EventsTest, ClicksDragsAndScrollFromScriptedInput)
{
    GameObject& canvas = MakeCanvas();
    GameObject& target = Make("target", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}});
    target.AddComponent<Graphic>();
    auto* rec = target.AddComponent<Recorder>();
    // (400, 300) is the middle of the screen, in window pixels from the top-left.
    Play(R"(
        # hover, click twice quickly, then press outside and release inside: no click
        {"frame": 0, "type": "mousemove", "x": 400, "y": 300}
        {"frame": 1, "type": "click", "x": 400, "y": 300}
        {"frame": 3, "type": "click", "x": 401, "y": 300}
        {"frame": 5, "type": "mousedown", "x": 10, "y": 10}
        {"frame": 6, "type": "mouseup", "x": 400, "y": 300}
    )",
         8);
    // The press at (10, 10) takes the pointer off the target and the release brings it back. No up
    // or click follows, because the press did not land on this object.
    EXPECT_EQ(rec->log, (std::vector<std::string>{"enter", "down", "up", "click1", "down", "up", "click2",
                                                  "exit", "enter"}));
    // The pointer still rests on the target, so the next log has no enter. Each drag entry there
    // is the step since the last move: 405 to 415 gives 10, not the 15 from the press.
    rec->log.clear();

    // A drag: 5 pixels stay under the threshold of 10; 15 start it.
    Play(R"(
        {"frame": 0, "type": "mousedown", "x": 400, "y": 300}
        {"frame": 1, "type": "mousemove", "x": 405, "y": 300}
        {"frame": 2, "type": "mousemove", "x": 415, "y": 300}
        {"frame": 3, "type": "mousemove", "x": 425, "y": 300}
        {"frame": 4, "type": "mouseup", "x": 425, "y": 300}
        {"frame": 5, "type": "scroll", "x": 0, "y": 2}
    )",
         7);
    // Pressed and dragged by the same object: released over it, it is still a click.
    EXPECT_EQ(rec->log, (std::vector<std::string>{"down", "begin", "drag 10", "drag 10", "up", "click1",
                                                  "end", "scroll 2"}));
    // -1 is the mouse's pointer. The scroll line's x and y are amounts, not a place, so the
    // position stays where the button went up.
    EXPECT_EQ(EventSystem::current()->GetPointerData(-1)->position, (Vector2{425, 300}));
}

TEST_F(EventsTest, TouchesAreTheirOwnPointersAndTriggersHandListenersTheEventData)
{
    GameObject& canvas = MakeCanvas();
    GameObject& target = Make("target", canvas, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}});
    target.AddComponent<Graphic>();
    auto* trigger = target.AddComponent<EventTrigger>();
    std::vector<int> clicks;
    trigger->Of(EventTrigger::Type::PointerClick).AddListener([&](BaseEventData* d) {
        clicks.push_back(static_cast<PointerEventData*>(d)->pointerId);
    });
    Frame(); // laid out once
    Play(R"(
        {"frame": 0, "type": "touchbegan", "id": 3, "x": 390, "y": 300}
        {"frame": 0, "type": "touchbegan", "id": 4, "x": 10, "y": 10}
        {"frame": 1, "type": "touchended", "id": 4, "x": 400, "y": 300}
        {"frame": 2, "type": "touchended", "id": 3, "x": 395, "y": 300}
    )",
         4);
    // Touch 4 ends on the target but began outside it, so only touch 3, which did both there,
    // clicks.
    EXPECT_EQ(clicks, (std::vector<int>{3}));
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_THROW(ScriptedInput::Parse("{\"frame\": 1, \"type\": \"warp\"}", "in"), Error);
    try {
        ScriptedInput::Parse("\n{\"frame\": -1, \"type\": \"click\"}", "in.jsonl");
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("in.jsonl:2"), std::string::npos);
    }
}

InputEvent Event(InputEventType type, int key, int id = 0, float x = 0, float y = 0)
{
    InputEvent e;
    e.type = type;
    e.key = key;
    e.id = id;
    e.x = x;
    e.y = y;
    return e;
}

TEST(InputTest, KeysTouchPhasesAndText)
{
    // Input is static and outlives a test, so it is cleared here and again at the end.
    Input::Reset();
    Input::Queue(Event(InputEventType::KeyDown, 27));
    Input::Queue(Event(InputEventType::TouchBegan, 0, 1, 10, 20));
    InputEvent text = Event(InputEventType::Text, 0);
    text.text = "好";
    Input::Queue(text);
    // Queued events take effect here. The argument is the height used to turn y over: 20 from the
    // top becomes 100 - 20 = 80.
    Input::BeginFrame(100);
    EXPECT_TRUE(Input::GetKeyDown("escape"));
    EXPECT_TRUE(Input::GetKey(27));
    EXPECT_EQ(Input::inputString(), "好");
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, (Vector2{10, 80}));
    // With nothing queued, the key-down edge lasts one frame while the key stays held, and the
    // touch becomes Stationary.
    Input::BeginFrame(100);
    EXPECT_FALSE(Input::GetKeyDown(27));
    EXPECT_TRUE(Input::GetKey(27));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    Input::Queue(Event(InputEventType::KeyUp, 27));
    Input::Queue(Event(InputEventType::TouchMoved, 0, 1, 15, 20));
    Input::BeginFrame(100);
    EXPECT_TRUE(Input::GetKeyUp(27));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{5, 0}));
    // The argument is an index, not an id: the only touch has id 1 but sits at index 0.
    EXPECT_THROW(Input::GetTouch(1), Error);
    EXPECT_THROW(Input::GetKey("nokey"), Error);
    EXPECT_EQ(Input::KeyCodeFromName("F12"), 293);
    Input::Reset();
}

} // namespace
} // namespace tilehost::engine::testing
