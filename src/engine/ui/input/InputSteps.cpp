/*
 * Turns step lines into a list of Steps and plays them against the live scene, with one call of
 * Run per frame. Add validates each line as it is read, so a malformed step is refused before the
 * run starts. Run calls Advance on the current step until one needs another frame; Advance looks
 * objects up by path and uses StartGesture and TickGesture to turn a tap or swipe into one touch
 * event per frame. What a step remembers between frames sits in m_progress, which is reset
 * whenever a step finishes. Once m_failure is set, Run does nothing more.
 */
#include "engine/ui/input/InputSteps.h"

#include "engine/core/Error.h"
#include "engine/scene/World.h"
#include "engine/ui/input/Input.h"
#include "engine/ui/input/ScenePath.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace tilehost::engine {

namespace {

// `line` must be a JSON object, as FindMember requires; the result points into it and is valid
// only while it lives.
const rapidjson::Value* Member(const rapidjson::Value& line, const char* key)
{
    auto it = line.FindMember(key);
    return it == line.MemberEnd() ? nullptr : &it->value;
}

std::string Path(const rapidjson::Value& value, const char* key)
{
    if (!value.IsString()) throw Error(std::string("\"") + key + "\" must be an object path");
    std::string path(value.GetString(), value.GetStringLength());
    // A path such as "a//b" is refused here, while the file is read, and not when its step comes
    // up.
    CheckScenePath(path);
    return path;
}

// An absent key gives `fallback` unchecked. The upper bound of 100,000,000 is what lets callers
// narrow the result to int.
std::int64_t Whole(const rapidjson::Value& line, const char* key, std::int64_t fallback, std::int64_t min)
{
    const rapidjson::Value* value = Member(line, key);
    if (value == nullptr) return fallback;
    if (!value->IsInt64() || value->GetInt64() < min || value->GetInt64() > 100'000'000)
        throw Error(std::string("\"") + key + "\" must be a whole number of at least " + std::to_string(min));
    return value->GetInt64();
}

float Offset(const rapidjson::Value& line, const char* key)
{
    const rapidjson::Value* value = Member(line, key);
    // A swipe may give just one of dx and dy; the other axis then stays still.
    if (value == nullptr) return 0;
    if (!value->IsNumber() || !std::isfinite(value->GetDouble()) || std::abs(value->GetDouble()) > 1e5)
        throw Error(std::string("\"") + key + "\" must be a number of pixels");
    return static_cast<float>(value->GetDouble());
}

} // namespace

void InputSteps::Add(const rapidjson::Value& line, int lineNumber, std::string_view text)
{
    Step step;
    step.line = lineNumber;
    step.text = text;
    // A tap or a swipe of `line`, when it names one.
    auto gesture = [](const rapidjson::Value& at) -> std::optional<Gesture> {
        Gesture g;
        if (const rapidjson::Value* tap = Member(at, "tap")) {
            // `frames` keeps its default of 1, which is how TickGesture recognises a tap.
            g.target = Path(*tap, "tap");
        } else if (const rapidjson::Value* swipe = Member(at, "swipe")) {
            g.target = Path(*swipe, "swipe");
            g.dx = Offset(at, "dx");
            g.dy = Offset(at, "dy");
            g.frames = static_cast<int>(Whole(at, "frames", 5, 1));
            if (g.frames > 600) throw Error("a swipe takes at most 600 frames");
            return g;
        } else {
            return std::nullopt;
        }
        // Only a tap gets here, as a swipe has already returned.
        if (Member(at, "dx") || Member(at, "dy")) throw Error("\"dx\" and \"dy\" belong to a swipe");
        return g;
    };
    // The first key found in this order decides the kind: a line with both "wait" and "tap" is a
    // wait, and its "tap" is not read.
    if (const rapidjson::Value* wait = Member(line, "wait")) {
        if (wait->IsString()) {
            step.kind = Kind::WaitFor;
            step.path = Path(*wait, "wait");
        } else {
            step.kind = Kind::WaitFrames;
            step.frames = Whole(line, "wait", 0, 0);
        }
    } else if (auto g = gesture(line)) {
        step.kind = Kind::Act;
        step.gesture = std::move(*g);
    } else if (const rapidjson::Value* shot = Member(line, "screenshot")) {
        if (!shot->IsString() || shot->GetStringLength() == 0)
            throw Error("\"screenshot\" must name a PNG file");
        step.kind = Kind::Screenshot;
        step.path = shot->GetString();
        // Written below the folder the run chooses, never elsewhere.
        const std::filesystem::path file(step.path);
        // "shots/lobby.png" passes; "/tmp/lobby.png", "../lobby.png" and "lobby.PNG" are refused.
        if (file.is_absolute() || file.extension() != ".png" ||
            std::any_of(file.begin(), file.end(), [](const auto& part) { return part == ".."; }))
            throw Error("\"screenshot\" must be a relative path ending in .png without '..', got '" +
                        step.path + "'");
    } else if (const rapidjson::Value* until = Member(line, "until")) {
        step.kind = Kind::Until;
        step.path = Path(*until, "until");
        // Has to be set before "timeout" is read at the end, where it is the fallback.
        step.timeout = 6000;
        step.max = static_cast<int>(Whole(line, "max", 100, 1));
        step.settle = static_cast<int>(Whole(line, "settle", 30, 0));
        const rapidjson::Value* choices = Member(line, "do");
        if (choices == nullptr || !choices->IsArray() || choices->Empty())
            throw Error("\"until\" needs \"do\": a list of choices such as {\"tap\": PATH}");
        for (const rapidjson::Value& choice : choices->GetArray()) {
            if (!choice.IsObject()) throw Error("each choice of \"do\" must be a JSON object");
            auto g = gesture(choice);
            if (!g) throw Error("each choice of \"do\" needs a \"tap\" or a \"swipe\"");
            const rapidjson::Value* when = Member(choice, "when");
            // The default copies the target, which must happen before the gesture is moved into
            // the choice on the next line.
            std::string whenPath = when ? Path(*when, "when") : g->target;
            step.choices.push_back({std::move(whenPath), std::move(*g)});
        }
    } else if (const rapidjson::Value* quit = Member(line, "quit")) {
        if (!quit->IsBool() || !quit->GetBool()) throw Error("\"quit\" must be true");
        step.kind = Kind::Quit;
    } else {
        throw Error("expected \"frame\" (a timed event) or a step: \"wait\", \"tap\", \"swipe\", "
                    "\"screenshot\", \"until\" or \"quit\"");
    }
    step.timeout = Whole(line, "timeout", step.timeout, 1);
    // Added last, so a line that throws leaves the list as it was.
    m_steps.push_back(std::move(step));
}

std::string InputSteps::Current() const
{
    if (Done()) return {};
    const Step& step = m_steps[m_next];
    return m_origin + ":" + std::to_string(step.line) + ": " + step.text;
}

void InputSteps::Run(const World& world, int screenHeight, const Hooks& hooks)
{
    // Several steps can pass in one frame: a "wait" whose object is already active is followed at
    // once by the tap after it.
    while (!Done() && m_failure.empty()) {
        try {
            // false means either "call again next frame" or "failed"; in the second case m_failure
            // ends the loop on later calls.
            if (!Advance(m_steps[m_next], world, screenHeight, hooks)) return;
        } catch (const Error& e) {
            Fail(m_steps[m_next], e.what());
            return;
        }
        ++m_next;
        m_progress = {};
    }
}

void InputSteps::Fail(const Step& step, const std::string& what)
{
    m_failure = m_origin + ":" + std::to_string(step.line) + ": " + step.text + ": " + what;
}

bool InputSteps::StartGesture(const Gesture& gesture, const World& world, int screenHeight,
                              std::string& missing)
{
    // The start point is taken once, so a gesture goes on from there even if its object moves or
    // disappears. While the object is missing, m_progress stays untouched and the caller can try
    // again next frame.
    const ScenePathMatch match = FindActiveObject(world, gesture.target);
    if (match.object == nullptr) {
        missing = match.missing;
        return false;
    }
    m_progress.gesture = gesture;
    m_progress.from = ScreenCentreOf(*match.object, screenHeight);
    m_progress.tick = 0;
    return true;
}

void InputSteps::TickGesture(const Hooks& hooks)
{
    const Gesture& g = m_progress.gesture;
    // A tap sends Began at tick 0 and Ended at tick 1. A swipe of 5 frames sends Began at tick 0,
    // Moved at ticks 1 to 5 with a fifth of the way added each time, and Ended at tick 6, where
    // `part` is capped at 1 so that the finger lifts at the end point.
    const int tick = m_progress.tick++;
    InputEvent e;
    e.type = tick == 0                                         ? InputEventType::TouchBegan
             : tick > g.frames || (g.frames == 1 && tick == 1) ? InputEventType::TouchEnded
                                                               : InputEventType::TouchMoved;
    // A tap stays where it began; a swipe moves a part of the way each frame.
    const float part =
        g.frames == 1 ? 0.0f : std::min(1.0f, static_cast<float>(tick) / static_cast<float>(g.frames));
    e.x = m_progress.from.x + g.dx * part;
    e.y = m_progress.from.y + g.dy * part;
    hooks.queue(e);
    // -1 tells Advance that the touch is up and no gesture is in motion.
    if (e.type == InputEventType::TouchEnded) m_progress.tick = -1;
}

bool InputSteps::Advance(Step& step, const World& world, int screenHeight, const Hooks& hooks)
{
    Progress& p = m_progress;
    // The step did its last work on the frame before; returning true now is what makes the next
    // step start one frame after it.
    if (p.finished) return true;
    auto waitedTooLong = [&](const std::string& what) {
        // Counts calls: with a timeout of 600 the first 600 return false and the 601st fails the
        // step.
        if (++p.waited <= step.timeout) return false;
        Fail(step, "timed out after " + std::to_string(step.timeout) + " frames: " + what);
        return true;
    };
    switch (step.kind) {
    case Kind::WaitFrames:
        // With 2 frames, `waited` is 0, 1 and 2 on successive calls and the third one passes; 0
        // frames pass at once.
        return p.waited++ >= step.frames;
    case Kind::WaitFor: {
        const ScenePathMatch match = FindActiveObject(world, step.path);
        if (match.object != nullptr) return true;
        waitedTooLong("'" + step.path + "' is not active (" + match.missing + ")");
        return false;
    }
    case Kind::Screenshot:
        // The frame as the steps before left it: the next step acts on the next frame.
        if (hooks.shoot) hooks.shoot(step.path);
        p.finished = true;
        return false;
    case Kind::Quit:
        if (hooks.quit) hooks.quit();
        return true;
    case Kind::Act: {
        std::string missing;
        // The object is looked up only until the touch has begun, so the timeout covers the search
        // and not the gesture.
        if (p.tick < 0 && !StartGesture(step.gesture, world, screenHeight, missing)) {
            waitedTooLong("'" + step.gesture.target + "' is not active (" + missing + ")");
            return false;
        }
        TickGesture(hooks);
        p.finished = p.tick < 0;
        return false;
    }
    case Kind::Until:
        break;
    }
    // Unlike in a tap or swipe step, every frame of the loop counts here, including those spent on
    // gestures and settling.
    if (waitedTooLong("'" + step.path + "' did not become active")) return false;
    // A gesture in motion is carried through before the goal is looked at again, so the loop does
    // not end with a finger still down.
    if (p.tick >= 0) { // a choice in motion
        TickGesture(hooks);
        if (p.tick < 0) p.settled = 0;
        return false;
    }
    if (p.settled >= 0) { // the game answers the last action
        // With `settle` 30 at most 30 frames are spent here; when the "when" object goes earlier,
        // the loop continues in that same frame.
        if (p.settled++ < step.settle && FindActiveObject(world, p.settleOn).object != nullptr) return false;
        p.settled = -1;
    }
    if (FindActiveObject(world, step.path).object != nullptr) return true;
    for (const Choice& choice : step.choices) {
        std::string missing;
        // A choice whose "when" is active but whose target is not is passed over, and the next one
        // gets its turn.
        if (FindActiveObject(world, choice.when).object == nullptr ||
            !StartGesture(choice.gesture, world, screenHeight, missing))
            continue;
        // With `max` 100 the 101st action fails the step before any of its events is queued.
        if (++p.actions > step.max) {
            Fail(step, "'" + step.path + "' was not active after " + std::to_string(step.max) + " actions");
            return false;
        }
        p.settleOn = choice.when;
        TickGesture(hooks);
        break;
    }
    return false;
}

} // namespace tilehost::engine
