#pragma once
// Kinds of notification known to the game; the queue itself keys on names and never uses these.
#include <cstdint>

namespace tilehost::host::PLOV {

enum class NotificationType : std::int32_t {
    Gun_Fire = 0,
    Gun_KeyUp = 1,
    Throw_Bomb = 2,
    Gathering_Stength = 3,
    Controller_Change = 4,
    SetGesture_RecongizeState = 5,
    Gesture_Recongnize = 6,
    Gesture_Recongnize_Result = 7,
};

} // namespace tilehost::host::PLOV
