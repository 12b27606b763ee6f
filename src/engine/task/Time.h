#pragma once
// The engine's clocks as one frame sees them. Game time is scaled and advanced by the frame loop's
// step; real time advances by the real duration handed to the step, so tests stay deterministic.
#include <cstdint>

namespace tilehost::engine {

class Time {
  public:
    double TimeSinceStart() const { return m_time; } // scaled game seconds at the start of this frame
    double DeltaTime() const { return m_deltaTime; } // scaled seconds since the previous frame
    double UnscaledDeltaTime() const { return m_unscaledDeltaTime; }
    double RealTimeSinceStartup() const { return m_realTime; }
    std::int64_t FrameCount() const { return m_frameCount; } // frames started so far
    double TimeScale() const { return m_timeScale; }
    void SetTimeScale(double scale); // negative scales are refused

    // Frame loop: begins a new frame that lasted `unscaled` game seconds and `real` wall seconds.
    void BeginFrame(double unscaled, double real);

  private:
    double m_time = 0;
    double m_deltaTime = 0;
    double m_unscaledDeltaTime = 0;
    double m_realTime = 0;
    double m_timeScale = 1;
    std::int64_t m_frameCount = 0;
};

} // namespace tilehost::engine
