/*
 * Routes named animation events to the function fields of the hand component through one table of
 * 34 rows. A row ties a field's name and an event method's name to a pointer to that field.
 * ReceiveAnimationEvent searches the rows by method name, Dispose walks them to empty the fields,
 * and the script binding walks them to expose the fields, so a new field needs a row for all
 * three.
 */
#include "host/script/LuaHandComponent.h"

#include <algorithm>

namespace tilehost::host {

const std::vector<LuaHandComponent::EventMethod>& LuaHandComponent::EventMethods()
{
    using H = LuaHandComponent;
    // Built on the first call and shared by all hand components, since a member pointer names a
    // field without naming an object. Both names are spelled out because one does not follow from
    // the other: OnCPG_ToPos answers to "OnCardToFinalPos", and OnStart_An to "OnStartAnCallBack".
    static const std::vector<EventMethod> methods{
        {"OnStart_Start", "OnStartStart", &H::OnStart_Start},
        {"OnStart_An", "OnStartAnCallBack", &H::OnStart_An},
        {"OnStart_End", "OnStartEnd", &H::OnStart_End},
        {"OnLiPaiStart_Up", "OnLiPaiStartUp", &H::OnLiPaiStart_Up},
        {"OnLiPaiStart_End", "OnLiPaiStartEnd", &H::OnLiPaiStart_End},
        {"OnLiPaiEnd_End", "OnLiPaiEndEnd", &H::OnLiPaiEnd_End},
        {"OnPut_Start", "OnPutStart", &H::OnPut_Start},
        {"OnPut_HitTable", "OnPutHitTable", &H::OnPut_HitTable},
        {"OnPut_ToPos", "OnPutToPos", &H::OnPut_ToPos},
        {"OnPut_End", "OnPutEnd", &H::OnPut_End},
        {"OnCPG_Start", "OnCPGStart", &H::OnCPG_Start},
        {"OnCPG_EffectStart", "OnCPGEffectStart", &H::OnCPG_EffectStart},
        {"OnCPG_ToPos", "OnCardToFinalPos", &H::OnCPG_ToPos},
        {"OnCPG_End", "OnCPGEnd", &H::OnCPG_End},
        {"OnExt_Event1", "OnEvent1CallBack", &H::OnExt_Event1},
        {"OnExt_Event2", "OnEvent2CallBack", &H::OnExt_Event2},
        {"OnExt_Event3", "OnEvent3CallBack", &H::OnExt_Event3},
        {"OnExt_Event4", "OnEvent4CallBack", &H::OnExt_Event4},
        {"OnExt_Event5", "OnEvent5CallBack", &H::OnExt_Event5},
        {"OnExt_Event6", "OnEvent6CallBack", &H::OnExt_Event6},
        {"OnExt_Event7", "OnEvent7CallBack", &H::OnExt_Event7},
        {"OnExt_Event8", "OnEvent8CallBack", &H::OnExt_Event8},
        {"OnExt_Event9", "OnEvent9CallBack", &H::OnExt_Event9},
        {"OnExt_Event10", "OnEvent10CallBack", &H::OnExt_Event10},
        {"OnExt_Event11", "OnEvent11CallBack", &H::OnExt_Event11},
        {"OnExt_Event12", "OnEvent12CallBack", &H::OnExt_Event12},
        {"OnExt_Event13", "OnEvent13CallBack", &H::OnExt_Event13},
        {"OnExt_Event14", "OnEvent14CallBack", &H::OnExt_Event14},
        {"OnExt_Event15", "OnEvent15CallBack", &H::OnExt_Event15},
        {"OnExt_Event16", "OnEvent16CallBack", &H::OnExt_Event16},
        {"OnExt_Event17", "OnEvent17CallBack", &H::OnExt_Event17},
        {"OnExt_Event18", "OnEvent18CallBack", &H::OnExt_Event18},
        {"OnExt_Event19", "OnEvent19CallBack", &H::OnExt_Event19},
        {"OnExt_Event20", "OnEvent20CallBack", &H::OnExt_Event20},
    };
    return methods;
}

bool LuaHandComponent::ReceiveAnimationEvent(const engine::AnimationEvent& event)
{
    const auto& methods = EventMethods();
    const auto found = std::find_if(methods.begin(), methods.end(),
                                    [&](const EventMethod& m) { return event.functionName == m.method; });
    // False means that no row has this name. A known event whose field is empty still returns
    // true.
    if (found == methods.end()) return false;
    // This is the class's own static Call, which hides the template of that name in LuaComponent.
    Call(this->*(found->field));
    return true;
}

void LuaHandComponent::Dispose()
{
    // A callback that disposes its own component keeps running, because Call invokes a copy of the
    // field.
    for (const EventMethod& m : EventMethods())
        this->*(m.field) = {};
    LuaComponent::Dispose();
}

} // namespace tilehost::host
