#pragma once
// The script surface of the messaging subsystem and of the singleton registry:
//   Host.SingletonManager.DestroyAllSingleton()
//   Host.PLOV.NotificationManager.Instance:Subscribe(name, fn) / UnSubscribe / Notify(name, ...) /
//       Update / Reset / Destroy / PrintMsg;  Host.PLOV.MessageObject, Host.PLOV.NotificationType
//   Host.IEventEmitter(), Host.EventCenter.GetInstance(): On/Once/RemoveListener(name, fn) take a
//       function of one EventParams; OnVoid, OnInt, OnString, OnGameObject, OnJson (and the same
//       suffixes for Once and RemoveListener) the other listener kinds; Emit(name, ...) (a table
//       emitted to a JSON event is its JSON object), RemoveAllListeners(name),
//       RemoveAllListenersByObj(obj), Clear()
//   Host.EventParams(): Get(key), Set(key, value)
// Script functions become listeners that compare equal for the same function, so scripts can
// remove what they added.
#include "lua/Registry.h"

namespace tilehost::host {

void BindMessaging(lua::Registry& r);

} // namespace tilehost::host
