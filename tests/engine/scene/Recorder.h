/*
 * Gives the scene tests two observers: a component that notes its callbacks in a Journal, and a
 * listener that copies engine log entries. Both fill plain vectors that a test compares after
 * running frames. The journal belongs to the test, which must reset the static pointer before the
 * vector goes away.
 */
#pragma once
// A behaviour that writes every life-cycle call it gets into a shared journal, "name:Event".
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

#include <functional>
#include <string>
#include <vector>

namespace tilehost::engine::testing {

using Journal = std::vector<std::string>;

class Recorder : public Behaviour {
  public:
    // Shared by all recorders and not owned; while it is null, nothing is noted.
    static inline Journal* journal = nullptr;
    std::string label;                       // defaults to the object's name
    std::function<void(Recorder&)> onUpdate; // extra work inside Update
    std::function<void(Recorder&)> onAwake;

  protected:
    void Awake() override
    {
        Note("Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override
    {
        // Noted before the hook, so whatever the hook causes appears later in the journal.
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }

  private:
    void Note(const char* what)
    {
        if (journal) journal->push_back((label.empty() ? Name() : label) + ":" + what);
    }
};

} // namespace tilehost::engine::testing

#include "engine/core/Log.h"

namespace tilehost::engine::testing {

// Collects engine log entries written while it lives.
class LogCapture {
  public:
    LogCapture()
    {
        m_id = EngineLog::Instance().AddListener([this](const LogEntry& e) { entries.push_back(e); });
    }
    ~LogCapture() { EngineLog::Instance().RemoveListener(m_id); }
    // The listener holds this object's address, and a copy's destructor would remove the
    // original's registration.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    int Count(LogType type) const
    {
        int n = 0;
        for (const auto& e : entries)
            n += e.type == type;
        return n;
    }

    std::vector<LogEntry> entries;

  private:
    EngineLog::ListenerId m_id;
};

} // namespace tilehost::engine::testing
