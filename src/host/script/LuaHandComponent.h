#pragma once
// The script component of the animated tile hand: the hand animations' events call its
// parameterless methods by name, and each method calls the script function stored in its field
// (nothing when the field is empty). The component's own script table is not involved.
#include "engine/animation/AnimationEvents.h"
#include "host/script/LuaComponent.h"

#include <functional>
#include <vector>

namespace tilehost::host {

class LuaHandComponent : public LuaComponent, public engine::AnimationEventReceiver {
  public:
    using HandCallback = std::function<void()>;

    HandCallback OnStart_Start, OnStart_An, OnStart_End;
    HandCallback OnLiPaiStart_Up, OnLiPaiStart_End, OnLiPaiEnd_End;
    HandCallback OnPut_Start, OnPut_HitTable, OnPut_ToPos, OnPut_End;
    HandCallback OnCPG_Start, OnCPG_EffectStart, OnCPG_ToPos, OnCPG_End;
    HandCallback OnExt_Event1, OnExt_Event2, OnExt_Event3, OnExt_Event4, OnExt_Event5;
    HandCallback OnExt_Event6, OnExt_Event7, OnExt_Event8, OnExt_Event9, OnExt_Event10;
    HandCallback OnExt_Event11, OnExt_Event12, OnExt_Event13, OnExt_Event14, OnExt_Event15;
    HandCallback OnExt_Event16, OnExt_Event17, OnExt_Event18, OnExt_Event19, OnExt_Event20;

    // The event methods scripts may call too.
    void OnStartStart() { Call(OnStart_Start); }
    void OnStartAnCallBack() { Call(OnStart_An); }
    void OnStartEnd() { Call(OnStart_End); }
    void OnLiPaiStartUp() { Call(OnLiPaiStart_Up); }
    void OnLiPaiStartEnd() { Call(OnLiPaiStart_End); }
    void OnLiPaiEndEnd() { Call(OnLiPaiEnd_End); }
    void OnPutStart() { Call(OnPut_Start); }
    void OnPutHitTable() { Call(OnPut_HitTable); }
    void OnPutToPos() { Call(OnPut_ToPos); }
    void OnCardToFinalPos() { Call(OnCPG_ToPos); }
    void OnPutEnd() { Call(OnPut_End); }

    // Event methods by name: the eleven above, OnCPGStart, OnCPGEffectStart, OnCPGEnd and
    // OnEvent1CallBack .. OnEvent20CallBack (which calls OnExt_EventN).
    bool ReceiveAnimationEvent(const engine::AnimationEvent& event) override;

    // Clears the 34 fields, then lets go of the script table.
    void Dispose() override;

    // The event methods with the field each calls, in field order.
    struct EventMethod {
        const char* fieldName;
        const char* method;
        HandCallback LuaHandComponent::*field;
    };
    static const std::vector<EventMethod>& EventMethods();

  private:
    static void Call(const HandCallback& field)
    {
        if (!field) return;
        const HandCallback callback = field; // the script may clear the field from the call
        callback();
    }
};

} // namespace tilehost::host
