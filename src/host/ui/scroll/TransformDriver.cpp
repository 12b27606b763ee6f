/*
 * Keeps a UI rect laid out by code: enabling claims the rect's properties and starts a task that
 * runs the first change at the end of the frame, and later size changes run it again. Both paths
 * meet in StartChange, which calls the virtual OnChange behind a re-entry flag. The scroll list
 * variant stretches its rect's anchors and sizes it to the list's content.
 */
#include "host/ui/scroll/TransformDriver.h"

#include "engine/core/Error.h"
#include "engine/scene/GameObject.h"
#include "engine/task/Task.h"
#include "engine/ui/layout/GridLayoutGroup.h"
#include "host/ui/scroll/ScrollList.h"

namespace tilehost::host {

namespace {
engine::Task ChangeAtEndOfFrame(TransformDriver& driver)
{
    co_await engine::EndOfFrame{};
    driver.StartChange();
}
} // namespace

engine::RectTransform& TransformDriver::rectTransform()
{
    if (m_Rect == nullptr) {
        m_Rect = dynamic_cast<engine::RectTransform*>(&GetTransform());
        if (m_Rect == nullptr) throw Error("'" + Name() + "': a transform driver needs a RectTransform");
    }
    return *m_Rect;
}

void TransformDriver::OnEnable()
{
    rectTransform().SetDriven(this, engine::DrivenProperties::All);
    StartTask(ChangeAtEndOfFrame(*this));
}

void TransformDriver::OnDisable()
{
    // Gives the rect up only if this driver still holds it, so a claim made since by another
    // driver stays.
    if (rectTransform().Driver() == this) rectTransform().SetDriven(nullptr, engine::DrivenProperties::None);
}

void TransformDriver::OnRectTransformDimensionsChange()
{
    StartChange();
}

void TransformDriver::StartChange()
{
    if (!IsActiveAndEnabled() || isChanging) return;
    isChanging = true;
    // The destructor resets the flag even when OnChange throws; otherwise one failure would block
    // later changes.
    struct ClearOnExit {
        bool& flag;
        ~ClearOnExit() { flag = false; }
    } clear{isChanging};
    OnChange();
}

void ScrollListDriver::OnChange()
{
    if (!scrollList) scrollList = GetGameObject().GetComponent<ScrollList>();
    engine::RectTransform& rect = rectTransform();
    rect.SetAnchorMin({0, 0});
    rect.SetAnchorMax({1, 1});
    rect.SetLocalScale({1, 1, 1});
    const ScrollList* list = scrollList.Get();
    // With no list, or a zero width or height, anchors and scale are already applied but pivot and
    // size stay as they were.
    if (list == nullptr || list->ContentSize().x == 0 || list->ContentSize().y == 0) return;
    const auto* grid = GetGameObject().GetComponent<engine::GridLayoutGroup>();
    const bool verticalAxis =
        grid != nullptr && grid->GetStartAxis() == engine::GridLayoutGroup::Axis::Vertical;
    rect.SetPivot(verticalAxis ? engine::Vector2{0, 0} : engine::Vector2{0, 1});
    rect.SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, list->ContentSize().y);
    rect.SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, list->ContentSize().x);
}

} // namespace tilehost::host
