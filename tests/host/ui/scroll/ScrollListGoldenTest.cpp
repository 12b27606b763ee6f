// A scrolled list drawn headless against its golden image: rows recycled past the first ones,
// each item coloured and labelled by its item script from the room it shows, one selected.
#include "engine/render/FrameDrawer.h"
#include "engine/render/GoldenImage.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/text/Text.h"
#include "host/ui/scroll/ScrollListFixture.h"

namespace tilehost::test {
namespace {

class GoldenScrollList : public ScrollListFixture {};

TEST_F(GoldenScrollList, AScrolledListShowsTheRowsItReachedWithTheSelection)
{
    WriteBootstrap();
    WriteScript("Room", R"(
local Room = class("Room", nil, "Components.ScrollListItem")
local E = Host.Engine
function Room:OnInit()
    self.image = self.component:GetComponent("Image")
    self.label = self.component.transform:GetChild(0).gameObject:GetComponent("Text")
end
function Room:Paint()
    local room = self.component.Data
    local shade = (room.id % 3) * 0.2
    if self.component.IsSelected then
        self.image.color = E.Color(0.95, 0.75, 0.3, 1)
    else
        self.image.color = E.Color(0.15 + shade, 0.35, 0.55 - shade, 1)
    end
    self.label.text = room.name
end
function Room:OnData() self:Paint() end
function Room:OnSelectChange() if self.component.Data then self:Paint() end end
return Room
)");
    Build(true, 3, 4, {6, 6}, "Room");
    auto& label = World().CreateGameObject("Label", &itemTemplate->GetTransform(), true);
    Rect(label).SetAnchorMin({0, 0});
    Rect(label).SetAnchorMax({1, 1});
    Rect(label).SetSizeDelta({0, 0});
    auto* text = label.AddComponent<engine::Text>();
    text->SetFontSize(18);
    text->SetAlignment(engine::TextAnchor::MiddleCenter);
    list->SetItemRender(itemTemplate); // clones again, labels included
    Env().SetGlobal("list", list);
    Env().Run(R"(
        local rooms = {}
        for i = 1, 200 do rooms[i] = {id = i - 1, name = "Room " .. (i - 1)} end
        list.DataProvider = rooms
    )",
              "=test");
    Step(2, 1.0 / 60);
    engine::FrameDrawerSettings settings;
    settings.drawEveryFrame = true;
    settings.background = {24, 28, 36, 255};
    engine::UiSystem& ui = *engine::UiSystem::Of(*engine);
    engine::FrameDrawer drawer(
        *engine, engine::Renderer::CreateHeadless(800, 600), [&ui] { return &ui.GetDrawList(); }, settings);
    Drag({0, 370}, 10, 1); // past seven rows and a bit; the release stops it at once
    list->SetSelectedIndex(25);
    scroll->StopMovement();
    Invariants(3, "scrolled");
    ASSERT_GE(list->RealIndex() - list->ViewCount() + 1, 18);
    engine->Step(1.0 / 60);
    engine::Bitmap image = drawer.GetRenderer().ReadPixels();
    drawer.FinishFrame();
    EXPECT_TRUE(MatchesGolden(image, "host/ui/scroll/golden/scrolled-list.png", {2, 40}));
}

} // namespace
} // namespace tilehost::test
