// A script function handed to the session and to the messaging surface is one callback: the same
// identity (a response callback can be removed through the event surface) and the same payload
// rule (an event without a JSON object gives every callback an empty table).
#include "host/messaging/bind_messaging.h"
#include "host/net/session/QuinceClient.h"
#include "host/net/session/bind_session.h"

#include "lua/LuaFixture.h"
#include "lua/Registry.h"

#include <gtest/gtest.h>

using namespace tilehost;
using namespace tilehost::host;

namespace {

// A client whose pending-response event scripts can reach.
class ProbeClient : public QuinceClient {
  public:
    IEventEmitter& Responses() { return m_responeEvent; }
    std::size_t Pending(const std::string& id) const
    {
        auto action = std::dynamic_pointer_cast<EventAction<JsonObject>>(m_responeEvent.Find(id));
        return action ? action->Count() : 0;
    }
};

void BindProbe(lua::Registry& r)
{
    r.Class<ProbeClient>("Test.ProbeClient")
        .Base<QuinceClient>()
        .Constructor<>()
        .Method("Responses", [](ProbeClient& c) -> IEventEmitter& { return c.Responses(); });
}

class ScriptCallbackIdentityTest : public lua::LuaFixture {
  protected:
    void SetUp() override
    {
        Bind(BindMessaging);
        Bind(BindNet);
        Bind(BindProbe);
        // Not connected: a request only registers its response callback.
        Run("client = Host.Test.ProbeClient() got = {} function f(d) got[#got + 1] = d end");
        client = Global<std::shared_ptr<ProbeClient>>("client");
    }
    std::shared_ptr<ProbeClient> client;
};

TEST_F(ScriptCallbackIdentityTest, AResponseCallbackIsRemovedThroughTheEventSurface)
{
    Run("client:Request('echo', f) client:Request('echo', {x = 1}, function() end)");
    ASSERT_EQ(client->Pending("1"), 1u);
    Run("client:Responses():RemoveListenerJson('1', f)");
    EXPECT_EQ(client->Pending("1"), 0u);
    EXPECT_EQ(client->Pending("2"), 1u); // another function is another callback
}

TEST_F(ScriptCallbackIdentityTest, AMissingJsonPayloadIsAnEmptyTableOnEveryPath)
{
    Run("client:Request('echo', f) client:OnJson('room.push', f) e = Host.IEventEmitter() e:OnJson('j', f)");
    client->Responses().Emit("1");                     // a response without a body
    client->SimulationNetPushMessage("room.push", {}); // a push without one
    Run("e:Emit('j')");                                // a script's emit without one
    Run("client:SimulationNetPushMessage('room.push', nil)");
    ASSERT_EQ(Eval<int>("#got"), 4);
    EXPECT_TRUE(Eval<bool>("(function() local json = require('rapidjson')"
                           "  for _, d in ipairs(got) do"
                           "    if type(d) ~= 'table' or json.encode(d) ~= '{}' then return false end"
                           "  end return true end)()"));
    Run("e:Emit('j', {a = 1})"); // a script table is the JSON object it stands for
    EXPECT_EQ(Eval<int>("got[5].a"), 1);
}

} // namespace
