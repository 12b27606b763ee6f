/*
 * Runs the HTTP client against real loopback sockets: a server child process, a port that refuses
 * and a listener that never answers. Most tests go through Exchange, which sends a request, waits
 * on its handle and then drains the dispatcher, so the handle's result and the one passed to the
 * handler can both be checked. Handlers run only when the dispatcher is drained, and the tests
 * rely on that to count calls. Servers are declared before the client that talks to them, so they
 * outlive it.
 */
#include "engine/http/HttpClient.h"
#include "engine/core/Error.h"
#include "engine/http/LocalServer.h"
#include "engine/http/TestCertificates.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdlib>
#include <fstream>
#include <thread>

using namespace tilehost::engine;
using tilehost::test::ClosedPort;
using tilehost::test::LocalServer;
using tilehost::test::SilentListener;
using tilehost::test::TestCertificates;

namespace {

std::string Url(int port, const std::string& path, const char* scheme = "http")
{
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
}

// Tests pass a total of 0 where the client's own limit must not be what ends a request.
HttpClientSettings WithTimeouts(long connectMs, long totalMs)
{
    HttpClientSettings settings;
    settings.connectTimeoutMs = connectMs;
    settings.totalTimeoutMs = totalMs;
    return settings;
}

HttpClientSettings WithCaFile(std::string file)
{
    HttpClientSettings settings;
    settings.extraCaFile = std::move(file);
    return settings;
}

// The length comes from the body itself, so a zero byte does not cut the text short.
std::string BodyText(const HttpResponse& response)
{
    return std::string(response.body.begin(), response.body.end());
}

// Sends, blocks until done, then drains the dispatcher as the frame loop would.
struct Exchange {
    // The client is built on this dispatcher, so the dispatcher must be declared first: it is then
    // constructed before the client and destroyed after it.
    Dispatcher dispatcher;
    HttpClient client;
    // Counts over all requests of this exchange, not just the last one.
    int handlerCalls = 0;
    HttpResult seenByHandler;

    explicit Exchange(HttpClientSettings settings = {}) : client(dispatcher, std::move(settings)) {}

    const HttpResult& Run(HttpRequest request)
    {
        // The handler captures this object, so an Exchange must not go away with a handler still
        // waiting; Run drains the dispatcher before it returns.
        auto handle = client.Send(std::move(request), [this](const HttpResult& result) {
            ++handlerCalls;
            seenByHandler = result;
        });
        // Waiting ends with the transfer but does not call the handler. That happens in
        // RunPending, on the calling thread, so handlerCalls goes up there.
        handle->Wait();
        EXPECT_TRUE(handle->IsDone());
        dispatcher.RunPending();
        m_handles.push_back(handle); // keeps every returned result alive
        return handle->Result();
    }
    const HttpResult& Get(const std::string& url) { return Run(HttpRequest(HttpMethod::Get, url)); }

  private:
    std::vector<std::shared_ptr<HttpHandle>> m_handles;
};

} // namespace

TEST(HttpClient, GetGivesStatusBodyAndHeadersInOrderToHandleAndHandler)
{
    LocalServer server;
    Exchange exchange;
    const HttpResult& result = exchange.Get(Url(server.Port(), "/echo"));
    ASSERT_TRUE(result.response) << result.error;
    EXPECT_EQ(result.response->statusCode, 200);
    std::vector<std::string> custom;
    // Only the X- headers are compared, so whatever else the server sends cannot break the test.
    for (const auto& header : result.response->headers)
        if (header.name.starts_with("X-")) custom.push_back(header.name + "=" + header.value);
    // X-Order comes twice and must stay two entries in the order received, neither merged nor
    // overwritten.
    EXPECT_EQ(custom, (std::vector<std::string>{"X-Order=first", "X-Second=2", "X-Order=third"}));
    // The lookup ignores case and gives the first of the two X-Order values.
    EXPECT_EQ(result.response->Header("x-order"), "first");

    rapidjson::Document echo;
    echo.Parse(BodyText(*result.response).c_str());
    ASSERT_TRUE(echo.IsObject());
    EXPECT_STREQ(echo["method"].GetString(), "GET");

    ASSERT_EQ(exchange.handlerCalls, 1);
    ASSERT_TRUE(exchange.seenByHandler.response);
    EXPECT_EQ(exchange.seenByHandler.response->body, result.response->body);
    // A second drain must find nothing: the handler is called once per request.
    exchange.dispatcher.RunPending();
    EXPECT_EQ(exchange.handlerCalls, 1);
}

TEST(HttpClient, PostSendsRawBodyAndHeadersInOrder)
{
    LocalServer server;
    Exchange exchange;
    HttpRequest request(HttpMethod::Post, Url(server.Port(), "/echo"));
    request.SetHeader("X-Second", "b");
    request.SetHeader("X-First", "a");
    // An empty value must still reach the server as a header, not make the client drop it.
    request.SetHeader("X-Empty", "");
    // The same name in another case replaces the value but keeps the first spelling and place, so
    // the server must see X-Second, X-First, X-Empty.
    request.SetHeader("x-second", "replaced");
    // The pattern i * 7 wraps at 256 (i = 37 gives 259, stored as 3) and, as 7 is odd, runs
    // through every byte value in each 256 bytes. The first three bytes become zero, CR and LF,
    // which text handling would be likely to cut or change.
    std::vector<std::uint8_t> body(3000);
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<std::uint8_t>(i * 7);
    body[0] = 0;
    body[1] = '\r';
    body[2] = '\n';
    request.SetBody(body);

    const HttpResult& result = exchange.Run(std::move(request));
    ASSERT_TRUE(result.response) << result.error;
    rapidjson::Document echo;
    echo.Parse(BodyText(*result.response).c_str());
    ASSERT_TRUE(echo.IsObject());
    EXPECT_STREQ(echo["method"].GetString(), "POST");

    std::vector<std::string> seen;
    // The echo lists headers as [name, value] pairs, so their order can be checked.
    for (const auto& pair : echo["headers"].GetArray()) {
        const std::string name = pair[0].GetString();
        // Content-Type and Expect are collected although the request never sets them: if the
        // client added either, the comparison below would fail.
        if (name.starts_with("X-") || name == "Content-Type" || name == "Expect")
            seen.push_back(name + "=" + pair[1].GetString());
    }
    // No form content type and no 100-continue were added to the raw body.
    EXPECT_EQ(seen, (std::vector<std::string>{"X-Second=replaced", "X-First=a", "X-Empty="}));

    // The server echoes the body as lowercase hex, high digit first, so that any byte fits into
    // JSON: 13 becomes "0d".
    std::string hex;
    for (std::uint8_t byte : body) {
        static const char digits[] = "0123456789abcdef";
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    EXPECT_EQ(echo["body"].GetString(), hex);
}

TEST(HttpClient, ErrorStatusesAreResponsesWithoutDownloadedBytes)
{
    LocalServer server;
    Exchange exchange;
    struct Case {
        int status;
        std::string body;
    };
    // An error status is still an answer, so the response is set for all four. Only
    // DownloadedBytes tells them apart: it has a value for 200 and none for 304, 404 or 500, even
    // where a body came along.
    for (const Case& c :
         {Case{200, "status 200"}, Case{304, ""}, Case{404, "status 404"}, Case{500, "status 500"}}) {
        const HttpResult& result = exchange.Get(Url(server.Port(), "/status/" + std::to_string(c.status)));
        ASSERT_TRUE(result.response) << c.status << ": " << result.error;
        EXPECT_EQ(result.response->statusCode, c.status);
        EXPECT_EQ(BodyText(*result.response), c.body);
        EXPECT_EQ(result.DownloadedBytes().has_value(), c.status == 200) << c.status;
    }
    EXPECT_EQ(exchange.handlerCalls, 4);
}

TEST(HttpClient, DownloadKeepsBinaryBodyIntact)
{
    LocalServer server;
    Dispatcher dispatcher;
    HttpClient client(dispatcher);
    auto handle = client.Download(Url(server.Port(), "/bytes"));
    handle->Wait();
    const auto bytes = handle->Result().DownloadedBytes();
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 256u);
    // Byte i of the served body has the value i, so a changed, lost or doubled byte shows up at
    // its index.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ((*bytes)[i], i);
}

TEST(HttpClient, NoResponseWhenRefusedOrNeverAnswered)
{
    ClosedPort closed;
    SilentListener silent;
    // The system completes the connection to the silent listener from its backlog, so the connect
    // limit does not apply there and the 200 ms total must end the request. The closed port fails
    // on its own, without a time-out.
    Exchange exchange(WithTimeouts(2000, 200));
    for (int port : {closed.Port(), silent.Port()}) {
        SCOPED_TRACE(port == silent.Port() ? "silent" : "refused");
        const HttpResult& result = exchange.Get(Url(port, "/"));
        // Guards the test's own helpers: port 0 would also give a failed request, but for the
        // wrong reason.
        EXPECT_NE(port, 0);
        EXPECT_FALSE(result.response) << port;
        EXPECT_FALSE(result.error.empty());
        if (port == silent.Port()) {
            EXPECT_NE(result.error.find("timed out"), std::string::npos) << result.error;
        }
        EXPECT_FALSE(result.cancelled);
        EXPECT_FALSE(result.DownloadedBytes());
    }
    EXPECT_EQ(exchange.handlerCalls, 2);

    // A request's own time-out replaces the client's.
    Exchange unbounded(WithTimeouts(2000, 0));
    HttpRequest request(HttpMethod::Get, Url(silent.Port(), "/"));
    // The client has no total limit here, so a time-out can only come from these 200 ms.
    request.SetTimeoutMs(200);
    const HttpResult& result = unbounded.Run(std::move(request));
    EXPECT_FALSE(result.response);
    EXPECT_NE(result.error.find("timed out"), std::string::npos) << result.error;
}

TEST(HttpClient, FollowsRedirectsOnlyToHttpAndHttps)
{
    LocalServer server;
    Exchange exchange;
    const HttpResult& followed = exchange.Get(Url(server.Port(), "/redirect?to=/status/200"));
    ASSERT_TRUE(followed.response) << followed.error;
    EXPECT_EQ(followed.response->statusCode, 200);
    EXPECT_FALSE(followed.response->Header("Location")); // the headers are the final response's

    // Each error must contain the first three letters of the refused scheme: "fil", "ftp" or
    // "gop".
    for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/"}) {
        const HttpResult& refused = exchange.Get(Url(server.Port(), std::string("/redirect?to=") + target));
        EXPECT_FALSE(refused.response) << target;
        EXPECT_NE(refused.error.find(std::string(target).substr(0, 3)), std::string::npos) << refused.error;
    }
}

TEST(HttpClient, IgnoresProxyEnvironment)
{
    LocalServer server;
    ClosedPort proxy;
    // Nothing listens on this port, so a client that took the proxy from the environment would be
    // refused instead of reaching the server.
    const std::string proxyUrl = Url(proxy.Port(), "");
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        setenv(name, proxyUrl.c_str(), 1);
    {
        // The client is created after the variables are set and destroyed before they are removed,
        // so it would meet them whether it read them when built or when sending.
        Exchange exchange;
        const HttpResult& result = exchange.Get(Url(server.Port(), "/status/200"));
        // This must stay an EXPECT: an ASSERT would return from the test and leave the proxy
        // variables set for the tests after it.
        EXPECT_TRUE(result.response) << result.error;
    }
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
}

TEST(HttpClient, HttpsVerifiesChainAndHostName)
{
    TestCertificates certificates;
    LocalServer good({"--cert", certificates.ServerCert(), "--key", certificates.ServerKey()});
    LocalServer otherHost({"--cert", certificates.OtherHostCert(), "--key", certificates.OtherHostKey()});

    Exchange trusting(WithCaFile(certificates.CaFile()));
    const HttpResult& ok = trusting.Get(Url(good.Port(), "/status/200", "https"));
    ASSERT_TRUE(ok.response) << ok.error;
    EXPECT_EQ(ok.response->statusCode, 200);

    // The same CA signed this certificate, so the chain is good and only the host name can fail:
    // it names other.invalid, not 127.0.0.1.
    const HttpResult& wrongHost = trusting.Get(Url(otherHost.Port(), "/status/200", "https"));
    EXPECT_FALSE(wrongHost.response);
    EXPECT_NE(wrongHost.error.find("host name"), std::string::npos) << wrongHost.error;

    // The reverse case: the host name matches, but without the extra CA file the issuer is
    // unknown.
    Exchange systemStoreOnly;
    const HttpResult& unknownCa = systemStoreOnly.Get(Url(good.Port(), "/status/200", "https"));
    EXPECT_FALSE(unknownCa.response);
    EXPECT_NE(unknownCa.error.find("certificate"), std::string::npos) << unknownCa.error;
}

TEST(HttpClient, UnusableCaFileIsRefusedAtOnce)
{
    tilehost::test::TempDir dir;
    const auto garbage = (dir.Path() / "garbage.pem").string();
    // The PEM markers are right and only the content is bad, so looking for the markers alone
    // would not catch it.
    std::ofstream(garbage) << "-----BEGIN CERTIFICATE-----\nnot base64 at all!\n-----END CERTIFICATE-----\n";
    Dispatcher dispatcher;
    // The constructor itself must throw, before any request is made.
    for (const std::string& file : {(dir.Path() / "missing.pem").string(), garbage})
        EXPECT_THROW(HttpClient(dispatcher, WithCaFile(file)), tilehost::Error) << file;
}

TEST(HttpClient, DestroyingTheClientCancelsPendingAndSilencesHandlers)
{
    LocalServer server;
    SilentListener silent;
    Dispatcher dispatcher;
    int handlerCalls = 0;
    // Held outside the client's scope, so the results can still be read once it is gone.
    std::shared_ptr<HttpHandle> pending, finished;
    {
        // With no total limit, only the client's destruction can end the silent request.
        HttpClient client(dispatcher, WithTimeouts(10000, 0));
        finished = client.Send(HttpRequest(HttpMethod::Get, Url(server.Port(), "/status/200")),
                               [&](const HttpResult&) { ++handlerCalls; });
        finished->Wait(); // its handler is posted but not run yet
        pending = client.Send(HttpRequest(HttpMethod::Get, Url(silent.Port(), "/")),
                              [&](const HttpResult&) { ++handlerCalls; });
        EXPECT_FALSE(pending->IsDone()) << pending->Result().error;
    }
    ASSERT_TRUE(pending->IsDone());
    EXPECT_TRUE(pending->Result().cancelled);
    EXPECT_FALSE(pending->Result().response);
    ASSERT_TRUE(finished->Result().response);
    // The dispatcher outlives the client. Neither the handler posted before the destruction nor
    // that of the cancelled request may run now.
    dispatcher.RunPending();
    EXPECT_EQ(handlerCalls, 0);
}

TEST(HttpClient, RequestsFromManyThreadsAllComplete)
{
    LocalServer server;
    Dispatcher dispatcher;
    HttpClient client(dispatcher);
    std::atomic<int> handlerCalls = 0;
    // Sized up front so that the threads never grow the vector. Thread t fills slots t, t + 4, t +
    // 8 and so on (thread 1: 1, 5, ... 21), so no two threads write the same slot and no lock is
    // needed.
    std::vector<std::shared_ptr<HttpHandle>> handles(24);
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&, t] {
            for (int i = t; i < 24; i += 4)
                handles[i] = client.Send(
                    HttpRequest(HttpMethod::Get, Url(server.Port(), "/status/" + std::to_string(200 + i))),
                    [&](const HttpResult&) { ++handlerCalls; });
        });
    }
    // All senders must be joined before the handles are read, or a slot could still be empty.
    for (auto& sender : senders)
        sender.join();
    for (int i = 0; i < 24; ++i) {
        handles[i]->Wait();
        ASSERT_TRUE(handles[i]->Result().response) << handles[i]->Result().error;
        // Each request asked for its own status, 200 to 223, so a response given to the wrong
        // handle is noticed.
        EXPECT_EQ(handles[i]->Result().response->statusCode, 200 + i);
    }
    dispatcher.RunPending();
    EXPECT_EQ(handlerCalls, 24);
}
