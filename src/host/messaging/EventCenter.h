#pragma once
// The process-wide emitter (EventCenter::GetInstance(), dropped by DestroyAllSingleton).
#include "host/core/SingletonBase.h"
#include "host/messaging/IEventEmitter.h"

namespace tilehost::host {

class EventCenter : public IEventEmitter, public SingletonBase<EventCenter> {
  public:
    EventCenter() = default;
};

} // namespace tilehost::host
