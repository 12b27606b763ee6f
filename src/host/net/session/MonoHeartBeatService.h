#pragma once
// The frame-driven heartbeat component on "DOV/MonoHeartBeatService", shared by every session:
// its repeating timer ticks call OnSendHeartBeat.
#include "engine/scene/Behaviour.h"

#include <functional>

namespace tilehost::host {

class MonoHeartBeatService : public engine::Behaviour {
  public:
    // Calls OnSendHeartBeat when it is set.
    void sendHeartBeat();

    std::function<void()> OnSendHeartBeat;

  protected:
    // The engine cancels the timers of a destroyed component; the callback goes with them.
    void OnDestroy() override { OnSendHeartBeat = nullptr; }
};

} // namespace tilehost::host
