#pragma once
// What the gesture components raise. Positions are screen pixels from the bottom-left corner;
// times are real seconds.
#include "engine/core/Vector.h"

#include <functional>
#include <vector>

namespace tilehost::engine {

struct FingerDownEvent {
    int fingerIndex = 0;
    Vector2 position;
};

struct FingerUpEvent {
    int fingerIndex = 0;
    Vector2 position;
    float timeHeldDown = 0; // since the finger went down
};

// Movement and stillness each run Started, then Updated every frame, then Ended.
enum class FingerMotionPhase { None = 0, Started = 1, Updated = 2, Ended = 3 };

struct FingerMotionEvent {
    int fingerIndex = 0;
    Vector2 position;
    FingerMotionPhase phase = FingerMotionPhase::None;
    float elapsedTime = 0; // since this phase's Started
};

enum class FingerHoverPhase { None = 0, Enter = 1, Exit = 2 };

struct FingerHoverEvent {
    int fingerIndex = 0;
    Vector2 position;
    FingerHoverPhase phase = FingerHoverPhase::None;
};

struct TapGesture {
    int fingerIndex = 0;
    Vector2 position;
    int tapCount = 0;
};

// The listeners of one event; a listener added while it is raised hears the next one.
template <class E> class GestureSignal {
  public:
    using Listener = std::function<void(const E&)>;
    void Add(Listener listener) { m_listeners.push_back(std::move(listener)); }
    void Raise(const E& event) const
    {
        const auto listeners = m_listeners;
        for (const Listener& listener : listeners)
            listener(event);
    }
    std::size_t Count() const { return m_listeners.size(); }

  private:
    std::vector<Listener> m_listeners;
};

} // namespace tilehost::engine
