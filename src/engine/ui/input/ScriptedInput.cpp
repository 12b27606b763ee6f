/*
 * Reads a file of JSON lines into timed input events and scene steps, and hands them to Input
 * frame by frame. Parse sends lines without "frame" to InputSteps and turns the others into
 * (frame, event) pairs, sorted so that Feed can walk them with the single index m_next. Feed first
 * queues the events that are due and then runs the steps, whose touches go into the same Input
 * queue. It should be called once per frame, because the steps measure their waits and timeouts in
 * calls.
 */
#include "engine/ui/input/ScriptedInput.h"

#include "engine/core/Error.h"
#include "engine/core/Files.h"
#include "engine/scene/ObjectTemplate.h"

#include <algorithm>
#include <cmath>

namespace tilehost::engine {

namespace {
// "click" is missing here because Parse expands it into two events. Names are matched exactly, in
// lower case.
const std::pair<const char*, InputEventType> kTypes[] = {
    {"keydown", InputEventType::KeyDown},
    {"keyup", InputEventType::KeyUp},
    {"text", InputEventType::Text},
    {"mousemove", InputEventType::MouseMove},
    {"mousedown", InputEventType::MouseDown},
    {"mouseup", InputEventType::MouseUp},
    {"scroll", InputEventType::Scroll},
    {"touchbegan", InputEventType::TouchBegan},
    {"touchmoved", InputEventType::TouchMoved},
    {"touchended", InputEventType::TouchEnded},
    {"touchcanceled", InputEventType::TouchCanceled},
    {"acceleration", InputEventType::Acceleration},
    {"native", InputEventType::NativeMessage},
};

float Number(const rapidjson::Value& line, const char* key)
{
    auto it = line.FindMember(key);
    if (it == line.MemberEnd()) return 0;
    // The limit of 1e7 also keeps the conversions of "button" and "id" to int within range.
    if (!it->value.IsNumber() || !std::isfinite(it->value.GetDouble()) ||
        std::abs(it->value.GetDouble()) > 1e7)
        throw Error(std::string("\"") + key + "\" must be a number");
    return static_cast<float>(it->value.GetDouble());
}

std::string String(const rapidjson::Value& line, const char* key)
{
    auto it = line.FindMember(key);
    if (it == line.MemberEnd()) return {};
    if (!it->value.IsString()) throw Error(std::string("\"") + key + "\" must be a string");
    // Built with the explicit length, so a NUL character inside the text does not cut it short.
    return {it->value.GetString(), it->value.GetStringLength()};
}
} // namespace

ScriptedInput ScriptedInput::Parse(std::string_view text, const std::string& origin)
{
    ScriptedInput input;
    input.m_steps.SetOrigin(origin);
    int number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view row = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Counted before blank lines and comments are skipped, so messages give the line number an
        // editor shows.
        ++number;
        while (!row.empty() && (row.back() == '\r' || row.back() == ' ' || row.back() == '\t'))
            row.remove_suffix(1);
        while (!row.empty() && (row.front() == ' ' || row.front() == '\t'))
            row.remove_prefix(1);
        if (row.empty() || row.front() == '#') continue;
        const std::string where = origin + ":" + std::to_string(number);
        try {
            const rapidjson::Document line = ParseJsonDocument(row, where);
            if (!line.IsObject()) throw Error("expected a JSON object");
            auto frame = line.FindMember("frame");
            if (frame == line.MemberEnd()) {
                // `row` is only a view of the caller's text; Add copies it into the step for later
                // messages.
                input.m_steps.Add(line, number, row);
                continue;
            }
            if (!frame->value.IsInt64() || frame->value.GetInt64() < 0)
                throw Error("\"frame\" must be a whole number of at least 0");
            const std::string type = String(line, "type");
            InputEvent e;
            // The fields are read whatever the type, so a badly formed "button" is refused even on
            // a scroll line.
            e.x = Number(line, "x");
            e.y = Number(line, "y");
            e.z = Number(line, "z");
            e.button = static_cast<int>(Number(line, "button"));
            // Matches the three-entry button arrays in InputState.
            if (e.button < 0 || e.button > 2) throw Error("\"button\" must be 0, 1 or 2");
            e.id = static_cast<int>(Number(line, "id"));
            e.text = String(line, "text");
            e.object = String(line, "object");
            e.method = String(line, "method");
            if (auto key = line.FindMember("key"); key != line.MemberEnd()) {
                if (key->value.IsInt()) {
                    e.key = key->value.GetInt();
                } else if (key->value.IsString()) {
                    e.key = Input::KeyCodeFromName(key->value.GetString());
                    if (e.key < 0)
                        throw Error(std::string("unknown key name '") + key->value.GetString() + "'");
                } else {
                    throw Error("\"key\" must be a key name or code");
                }
            }
            const std::int64_t at = frame->value.GetInt64();
            // Handled before the table lookup. A click at frame 6 becomes a MouseDown at 6 and a
            // MouseUp at 7, so the button is held across a frame boundary; the first call copies
            // `e` because it is used again.
            if (type == "click") {
                e.type = InputEventType::MouseDown;
                input.m_events.emplace_back(at, e);
                e.type = InputEventType::MouseUp;
                input.m_events.emplace_back(at + 1, e);
                continue;
            }
            auto known = std::find_if(std::begin(kTypes), std::end(kTypes),
                                      [&](const auto& t) { return type == t.first; });
            if (known == std::end(kTypes)) throw Error("unknown event type '" + type + "'");
            e.type = known->second;
            if (e.type == InputEventType::NativeMessage && (e.object.empty() || e.method.empty()))
                throw Error("a native message needs \"object\" and \"method\"");
            input.m_events.emplace_back(at, std::move(e));
        } catch (const Error& err) {
            // Puts the origin and line number in front of errors thrown anywhere in the line's
            // handling, including those from InputSteps::Add. The exception leaves Parse, so no
            // partly read script is returned.
            throw Error(where + ": " + err.what());
        }
    }
    // Lines may come in any frame order, but Feed needs them ascending. Stability keeps file order
    // within a frame: a keydown at 7 written above a click at 6 is queued before that click's
    // MouseUp at 7.
    std::stable_sort(input.m_events.begin(), input.m_events.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return input;
}

ScriptedInput ScriptedInput::Load(const std::string& path)
{
    return Parse(ReadFileText(path), path);
}

void ScriptedInput::Feed(std::int64_t frame, const World& world, int screenHeight)
{
    // `<=` catches up if frame numbers were skipped, and since m_next only moves forward, each
    // event is queued once.
    while (m_next < m_events.size() && m_events[m_next].first <= frame)
        Input::Queue(m_events[m_next++].second);
    if (m_steps.Empty() || m_steps.Done()) return;
    // Built anew on each call, so the captured `this` stays right even if the object was moved
    // after Parse returned it. An empty m_shoot is passed on as it is, and Advance checks for
    // that.
    const InputSteps::Hooks hooks{[](InputEvent e) { Input::Queue(std::move(e)); }, m_shoot,
                                  [this] { m_quit = true; }};
    m_steps.Run(world, screenHeight, hooks);
}

} // namespace tilehost::engine
