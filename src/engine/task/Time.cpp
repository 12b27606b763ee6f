/*
 * Advances scaled game time and real time once per frame, applying the scale in force when the
 * frame begins.
 */
#include "engine/task/Time.h"

#include "engine/core/Error.h"

#include <string>

namespace tilehost::engine {

void Time::SetTimeScale(double scale)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!(scale >= 0)) throw Error("time scale must be zero or positive, got " + std::to_string(scale));
    m_timeScale = scale;
}

void Time::BeginFrame(double unscaled, double real)
{
    if (!(unscaled >= 0) || !(real >= 0)) throw Error("a frame step must not be negative");
    ++m_frameCount;
    m_unscaledDeltaTime = unscaled;
    m_deltaTime = unscaled * m_timeScale;
    m_time += m_deltaTime;
    m_realTime += real;
}

} // namespace tilehost::engine
