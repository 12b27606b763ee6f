#pragma once
// Sets up the crash reporter for the scripts and tells it who the player is.
#include "host/core/SingletonBase.h"

#include <string>

namespace tilehost::host {

class PlatformManager : public SingletonBase<PlatformManager> {
  public:
    // The seven set-up steps, in order: a debug log line; defaults (channel, version, user, no
    // start delay); debug mode; initialisation with the application id; report level (errors
    // and worse when debugging, exceptions only otherwise); no quitting after a report; the
    // uncaught-error handler. Reports go to <persistent>/crashes unless the runner chose a folder.
    void InitCrashReporter(const std::string& appId, bool isDebug, const std::string& channelId,
                           const std::string& userId, const std::string& version);
    void SetUserId(const std::string& userId);

  private:
    friend class SingletonBase<PlatformManager>;
    PlatformManager() = default;
};

} // namespace tilehost::host
