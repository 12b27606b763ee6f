/*
 * Captures log entries and decides when the console window is shown. Entries arrive from the
 * engine log listener or from AddLog, and both paths meet in HandleLog, which fills the shared
 * entry list and the short crash report cache. Awake adds the overlay layer and OnDestroy removes
 * it, while the listener lives only from OnEnable to OnDisable. Update flips the visibility flag
 * that the layer checks before it draws.
 */
#include "host/diagnostics/console/Console.h"

#include "engine/frame/Engine.h"
#include "engine/overlay/Overlay.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/canvas/Screen.h"
#include "engine/ui/input/Input.h"
#include "host/core/Common.h"

#include <algorithm>
#include <limits>

namespace tilehost::host::KSV {

using engine::LogType;

// Turning this off neither stops the capture nor closes a window that is already open.
bool Console::IsOn = true;
int Console::maxLogs = 1000;
std::deque<Console::Log> Console::s_logs;
std::deque<std::string> Console::s_cachedLog;
engine::Handle<Console> Console::s_instance;

// The drawing code looks colours up with find and falls back to a default Color for a type without
// an entry.
const std::map<LogType, engine::Color> Console::s_logTypeColors = {
    {LogType::Assert, {1, 1, 1, 1}},           {LogType::Error, {1, 0, 0, 1}},
    {LogType::Exception, {1, 0, 0, 1}},        {LogType::Log, {1, 1, 1, 1}},
    {LogType::Warning, {1, 0.92f, 0.016f, 1}},
};

// The gaps of the tooltips are no-break spaces (U+00A0).
const Console::Label Console::s_clearLabel{"Clear",
                                           "Clear\u00a0the\u00a0contents\u00a0of\u00a0the\u00a0console."};
const Console::Label Console::s_collapseLabel{"Collapse", "Hide\u00a0repeated\u00a0messages."};

// Looks the console up through a handle, so once that no longer yields a live object the next call
// makes another. The entries are static and outlast the component.
Console* Console::GetInstance()
{
    if (Console* live = s_instance.Get()) return live;
    s_instance = dynamic_cast<Console*>(Common::AddDOVGameObject("Console", "KSV.Console"));
    return s_instance.Get();
}

// Calls HandleLog directly instead of going through the engine log, so the entry is stored even
// while the console is disabled, and other engine log listeners do not get it.
void Console::AddLog(const std::string& message, const std::string& stackTrace, int type, int /*moduleType*/)
{
    GetInstance()->HandleLog(message, stackTrace, static_cast<LogType>(type));
}

std::string Console::CachedLogString()
{
    if (s_cachedLog.empty()) return {};
    std::string text = "#### GameUin:####\n";
    text.reserve(1000);
    for (const std::string& line : s_cachedLog) {
        // For a line holding NUL, a, b, NUL, first is 1 and the last kept index is 2, so two
        // characters are copied. A line of nothing but NULs adds only its line break.
        const auto first = line.find_first_not_of('\0');
        if (first != std::string::npos) text.append(line, first, line.find_last_not_of('\0') - first + 1);
        text += '\n';
    }
    return text;
}

// The pointers lead into s_logs, so they must be used before entries are trimmed or cleared.
// Collapsing compares neighbours only: messages A, A, B, A show as A, B, A.
std::vector<const Console::Log*> Console::ShownLogs(bool collapse)
{
    std::vector<const Log*> shown;
    shown.reserve(s_logs.size());
    for (std::size_t i = 0; i < s_logs.size(); ++i)
        if (!collapse || i == 0 || s_logs[i].message != s_logs[i - 1].message) shown.push_back(&s_logs[i]);
    return shown;
}

bool Console::ShowsStackTrace(LogType type)
{
    return type == LogType::Error || type == LogType::Exception;
}

void Console::Awake()
{
    // With a margin of 5, a 1920 by 1080 screen gives a window at 5, 5 of 1910 by 1070.
    m_windowRect = {static_cast<float>(m_margin), static_cast<float>(m_margin),
                    static_cast<float>(engine::Screen::Width() - m_margin * 2),
                    static_cast<float>(engine::Screen::Height() - m_margin * 2)};
    // The layer stays installed while the component is disabled; the first callback hides it then.
    // Both callbacks hold this, so the layer must go before the object does.
    if (engine::Engine* engine = engine::Engine::Current())
        m_layer = engine::Overlay::Install(*engine).AddLayer(
            {[this] { return m_isVisible && IsActiveAndEnabled(); }, [this] { DrawGui(); }});
}

void Console::OnDestroy()
{
    if (engine::Engine* engine = engine::Engine::Current())
        if (engine::Overlay* overlay = engine::Overlay::Of(*engine)) overlay->RemoveLayer(m_layer);
}

void Console::OnEnable()
{
    m_listener = engine::EngineLog::Instance().AddListener(
        [this](const engine::LogEntry& e) { HandleLog(e.message, e.stackTrace, e.type); });
}

// The listener captures this, so it is removed here and OnEnable adds a fresh one.
void Console::OnDisable()
{
    engine::EngineLog::Instance().RemoveListener(m_listener);
    m_listener = 0;
}

void Console::Update()
{
    if (!IsOn) return;
    using engine::Input;
    if (Input::GetKeyDown(toggleKey) || Input::GetKeyDown(toggleKey2)) m_isVisible = !m_isVisible;
    // A shake lasts several frames: it toggles once, when it begins.
    const engine::Vector3 a = Input::acceleration();
    // Squared lengths are compared, so the default threshold of 4 means a length above 2: (2, 1,
    // 0) gives 5 and counts as a shake.
    const bool shaking = shakeToOpen && a.x * a.x + a.y * a.y + a.z * a.z > shakeAcceleration;
    if (shaking && !m_shaking) m_isVisible = !m_isVisible;
    m_shaking = shaking;
}

void Console::HandleLog(const std::string& message, const std::string& stackTrace, LogType type)
{
    s_logs.push_back({message, stackTrace, type});
    // DrawLogsList takes this value, when it differs from the scroll last drawn, as a request to
    // go to the end.
    m_scrollPosition.y = std::numeric_limits<float>::max(); // show the newest entry
    s_cachedLog.push_back(message);
    // This limit is separate from maxLogs and restrictLogCount, and the Clear button leaves these
    // lines in place.
    while (s_cachedLog.size() > kCachedLines)
        s_cachedLog.pop_front();
    TrimExcessLogs();
}

void Console::TrimExcessLogs()
{
    if (!restrictLogCount) return;
    // A negative maxLogs asks for more than there is: never remove more than the list holds.
    const auto count = static_cast<std::int64_t>(s_logs.size());
    // With 1003 entries and maxLogs 1000 the oldest 3 go; with 10 entries the difference is -990,
    // which clamps to 0.
    const std::int64_t excess = std::clamp<std::int64_t>(count - maxLogs, 0, count);
    s_logs.erase(s_logs.begin(), s_logs.begin() + excess);
}

void RegisterConsoleComponents(engine::ComponentRegistry& registry)
{
    // The name must match the one GetInstance passes when it creates the console.
    registry.Register<Console>("KSV.Console")
        .Application()
        .Field("toggleKey", &Console::toggleKey)
        .Field("toggleKey2", &Console::toggleKey2)
        .Field("shakeToOpen", &Console::shakeToOpen)
        .Field("shakeAcceleration", &Console::shakeAcceleration)
        .Field("restrictLogCount", &Console::restrictLogCount)
        .Field("enableDrag", &Console::enableDrag);
    registry.Register<ServerConsole>("KSV.ServerConsole").Application();
}

} // namespace tilehost::host::KSV
