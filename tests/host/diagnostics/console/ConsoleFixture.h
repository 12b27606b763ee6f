#pragma once
// A host engine with "DOV" and the console's shared state back at its defaults, plus helpers that
// feed input the way the window and scripted input files do.
#include "engine/ui/input/Input.h"
#include "host/HostFixture.h"
#include "host/diagnostics/console/Console.h"

namespace tilehost::test {

class ConsoleFixture : public HostFixture {
  protected:
    using Console = host::KSV::Console;

    ConsoleFixture() { ResetConsole(); }
    ~ConsoleFixture() override { ResetConsole(); }

    static void ResetConsole()
    {
        Console::s_logs.clear();
        Console::s_cachedLog.clear();
        Console::maxLogs = 1000;
        Console::IsOn = true;
        engine::Input::Reset();
    }

    static std::vector<std::string> Messages()
    {
        std::vector<std::string> messages;
        for (const auto& log : Console::s_logs)
            messages.push_back(log.message);
        return messages;
    }

    static void Queue(engine::InputEventType type, int key = 0, float x = 0, float y = 0, float z = 0)
    {
        engine::InputEvent event;
        event.type = type;
        event.key = key;
        event.x = x;
        event.y = y;
        event.z = z;
        engine::Input::Queue(event);
    }

    // A key pressed in one frame and released in the next.
    void PressKey(int key)
    {
        Queue(engine::InputEventType::KeyDown, key);
        Step();
        Queue(engine::InputEventType::KeyUp, key);
        Step();
    }

    void Shake(float x, float y, float z, int frames)
    {
        Queue(engine::InputEventType::Acceleration, 0, x, y, z);
        Step(frames);
        Queue(engine::InputEventType::Acceleration, 0, 0, 0, -1); // resting on a table
        Step();
    }
};

} // namespace tilehost::test
