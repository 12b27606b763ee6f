#pragma once
// KSV.Console, the in-game log console: listens to the engine log while enabled, keeps the
// newest entries in one list shared by every console, and shows them in an overlay window that a
// key press or a shake of the phone opens and closes. ServerConsole is a component with no
// behaviour of its own.
#include "engine/core/Color.h"
#include "engine/core/Log.h"
#include "engine/core/Vector.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace tilehost::engine {
class ComponentRegistry;
}

namespace tilehost::host::KSV {

class Console : public engine::Behaviour {
  public:
    // One captured entry, as the engine logged it.
    struct Log {
        std::string message;
        std::string stackTrace;
        engine::LogType type = engine::LogType::Log;
    };

    // When false, keys and shakes no longer toggle the window.
    static bool IsOn;
    int toggleKey = 96;  // back-quote
    int toggleKey2 = 27; // Escape
    bool shakeToOpen = true;
    // Threshold on the squared length of the device's acceleration.
    float shakeAcceleration = 4.0f;
    bool restrictLogCount = true;
    // Most entries kept when trimming; a negative value keeps none.
    static int maxLogs;
    bool enableDrag = false;

    static std::deque<Log> s_logs; // oldest first
    engine::Vector2 m_scrollPosition;
    bool m_isCollapse = false;
    bool m_isVisible = false;
    static const std::map<engine::LogType, engine::Color> s_logTypeColors;
    static constexpr const char* m_windowTitle = "Console";
    static constexpr int m_windowId = 3927;
    static constexpr int m_margin = 5;
    struct Label {
        const char* text;
        const char* tooltip;
    };
    static const Label s_clearLabel, s_collapseLabel;
    engine::Rect m_titleBarRect{0, 0, 10000, 20};
    engine::Rect m_windowRect; // x, y from the top-left; set when the component is created

    // Lines for crash reports: the newest captured messages, at most kCachedLines.
    static constexpr std::size_t kCachedLines = 20;
    static std::deque<std::string> s_cachedLog;

    // The console under "DOV" (object "Console"), made on first call.
    static Console* GetInstance();
    // Adds an entry as if the engine had logged it (making the console if needed); `moduleType`
    // has no effect.
    static void AddLog(const std::string& message, const std::string& stackTrace, int type, int moduleType);
    // "" when nothing is cached, else "#### GameUin:####\n" and every cached line (NULs trimmed
    // from both ends), each followed by a line break.
    static std::string CachedLogString();

    // The entries the window shows, oldest first: with collapse, an entry whose message equals
    // the one before it is left out.
    static std::vector<const Log*> ShownLogs(bool collapse);
    // What a shown entry reads: the message, and for errors and exceptions a line break and the
    // stack trace.
    static bool ShowsStackTrace(engine::LogType type);

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void HandleLog(const std::string& message, const std::string& stackTrace, engine::LogType type);
    void TrimExcessLogs();
    void DrawGui();
    void DrawConsoleWindow(int windowID);
    void DrawLogsList();
    void DrawToolbar();

    static engine::Handle<Console> s_instance;
    engine::EngineLog::ListenerId m_listener = 0;
    std::uint64_t m_layer = 0;
    bool m_shaking = false;                 // the acceleration is over the threshold
    engine::Rect m_shownRect{-1, -1, 0, 0}; // the window as last drawn: a new value is placed anew
    engine::Vector2 m_shownScroll;          // the scroll as last drawn: a new value scrolls there
};

class ServerConsole : public engine::Behaviour {};

// Registers KSV.Console and KSV.ServerConsole.
void RegisterConsoleComponents(engine::ComponentRegistry& registry);

} // namespace tilehost::host::KSV
