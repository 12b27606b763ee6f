/*
 * Keeps a running session alive and measures its round trip. Timer ticks on the shared component
 * come back through OnSendHeartBeat, which either sends a heartbeat and stamps sendTime or ends
 * the session; Protocol reports each receipt through resetTimeout, which moves lastTime. start()
 * must run before the first tick, because lastTime begins at minus infinity.
 */
#include "host/net/session/HeartBeatService.h"

#include "engine/core/Error.h"
#include "engine/scene/World.h"
#include "host/core/Common.h"
#include "host/net/session/NetError.h"
#include "host/net/session/Protocol.h"
#include "host/net/session/QuinceClient.h"
#include "host/net/socket/PackageType.h"

#include <cmath>
#include <limits>
#include <numeric>

namespace tilehost::host {

// Seconds become milliseconds, 30 giving 30000; above 2147483 the product would overflow, so the
// largest value is used.
HeartBeatService::HeartBeatService(std::int32_t intervalSeconds, Protocol& owner)
    : interval(intervalSeconds > std::numeric_limits<std::int32_t>::max() / 1000
                   ? std::numeric_limits<std::int32_t>::max()
                   : intervalSeconds * 1000),
      lastTime(-std::numeric_limits<double>::infinity()), protocol(owner)
{
    auto* comp = dynamic_cast<MonoHeartBeatService*>(
        Common::AddDOVGameObject("MonoHeartBeatService", "MonoHeartBeatService"));
    if (comp == nullptr)
        throw Error("HeartBeatService: the class registered as MonoHeartBeatService is another component");
    monoHeartBeatService = comp;
    // The component has one callback slot, so the newest service receives the ticks.
    comp->OnSendHeartBeat = m_life.Guard([this] { OnSendHeartBeat(); });
}

HeartBeatService::~HeartBeatService()
{
    // Cancels by id, since other timers, such as a handshake limit, may run on the same component.
    if (MonoHeartBeatService* comp = monoHeartBeatService.Get())
        for (engine::TimerId id : m_ticks)
            comp->CancelInvoke(id);
}

// Once the component is gone this returns sendTime, so a round trip then measures 0.
double HeartBeatService::Now() const
{
    const MonoHeartBeatService* comp = monoHeartBeatService.Get();
    // Whole microseconds, so that differences of frame times are exact to the millisecond.
    return comp ? std::round(comp->GetWorld().GetTime().RealTimeSinceStartup() * 1e6) / 1e3 : sendTime;
}

void HeartBeatService::start()
{
    sendTime = Now();
    lastTime = sendTime;
    MonoHeartBeatService* comp = monoHeartBeatService.Get();
    if (interval < 1000 || comp == nullptr) return;
    const double period = interval / 1000.0;
    m_ticks.push_back(comp->InvokeRepeating([comp] { comp->sendHeartBeat(); }, period, period));
}

void HeartBeatService::stop()
{
    m_ticks.clear();
    if (MonoHeartBeatService* comp = monoHeartBeatService.Get()) comp->CancelInvoke();
}

void HeartBeatService::resetTimeout(HeartBeatRecvType recvType)
{
    if (recvType == HeartBeatRecvType::HeartBeat) ComputePingPong();
    lastTime = Now();
}

void HeartBeatService::ComputePingPong()
{
    m_pingPong.push_back(std::round((Now() - sendTime) * 1e3) / 1e3);
    if (m_pingPong.size() > 5) m_pingPong.pop_front();
    const double sum = std::accumulate(m_pingPong.begin(), m_pingPong.end(), 0.0);
    // Round trips of 40, 41 and 43 ms average 41.33 and are stored as 41.
    SignalIntensity = static_cast<std::int32_t>(std::trunc(sum / static_cast<double>(m_pingPong.size())));
}

void HeartBeatService::OnSendHeartBeat()
{
    const double elapsed = std::trunc(Now() - lastTime);
    // With an interval of 10000, 20000 ms of silence still sends and 20001 ends the session.
    if (elapsed > 2.0 * interval) {
        stop();
        if (auto client = protocol.getQuinceClient()) client->Disconnect(NetError::TimeOut);
        // Disconnect may have destroyed this service, so no member is touched after it.
        return;
    }
    sendTime = Now();
    protocol.send(PackageType::PKG_HEARTBEAT);
}

void HeartBeatService::ImmediateSend()
{
    lastTime = Now();
    protocol.send(PackageType::PKG_HEARTBEAT);
}

} // namespace tilehost::host
