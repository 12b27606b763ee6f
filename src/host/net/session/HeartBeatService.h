#pragma once
// The session's keep-alive: a heartbeat frame on every tick of the shared heartbeat component,
// the session ended with TimeOut when nothing arrived for twice the interval, and the average
// round trip of the last five heartbeats.
#include "engine/scene/Handle.h"
#include "engine/task/TimerQueue.h"
#include "host/net/session/Lifeline.h"
#include "host/net/session/MonoHeartBeatService.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace tilehost::host {

class Protocol;

class HeartBeatService {
  public:
    enum class HeartBeatRecvType : std::int32_t { HeartBeat = 0, OtherMsg = 1 };

    // Finds or makes the shared heartbeat component and points it at this service.
    HeartBeatService(std::int32_t intervalSeconds, Protocol& protocol);
    // Cancels the ticks this service scheduled.
    ~HeartBeatService();
    HeartBeatService(const HeartBeatService&) = delete;
    HeartBeatService& operator=(const HeartBeatService&) = delete;

    // Ticks every interval from now on (none for an interval below one second). Until something
    // arrives, the start counts as the last receipt, so the first tick cannot time out a healthy
    // session.
    void start();
    // Cancels every tick scheduled on the heartbeat component.
    void stop();
    // A heartbeat (with its round trip) or a data package arrived.
    void resetTimeout(HeartBeatRecvType recvType);
    // The tick: ends the session after twice the interval without receipt, else sends a heartbeat.
    void OnSendHeartBeat();
    // Sends a heartbeat now and counts it as a receipt; the round-trip clock is not restarted.
    void ImmediateSend();

    // Milliseconds on the engine's real-time clock (frame-stepped, so tests control it).
    double Now() const;

    std::int32_t SignalIntensity = 0; // mean round trip in ms, truncated
    std::int32_t interval = 0;        // ms
    double lastTime;                  // ms; the earliest time until the first receipt
    double sendTime = 0;              // ms
    Protocol& protocol;
    engine::Handle<MonoHeartBeatService> monoHeartBeatService;
    std::deque<double> m_pingPong; // the most recent round trips, at most 5

  private:
    void ComputePingPong();

    std::vector<engine::TimerId> m_ticks;
    Lifeline m_life;
};

} // namespace tilehost::host
