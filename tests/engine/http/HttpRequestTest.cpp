/*
 * Checks that a request refuses bad input while it is being built, before anything is sent: the
 * constructor judges the URL, SetHeader the name and value, and both throw Error. Nothing here
 * touches the network, so the hosts need not exist. Accepted headers form an ordered list in which
 * SetHeader matches names without regard to case.
 */
#include "engine/http/HttpRequest.h"
#include "engine/core/Error.h"

#include <gtest/gtest.h>

using tilehost::Error;
using tilehost::engine::HttpMethod;
using tilehost::engine::HttpRequest;

TEST(HttpRequest, AcceptsOnlyAbsoluteHttpUrls)
{
    // The scheme may be in capitals, and port, query and fragment are all allowed.
    for (const char* url : {"http://127.0.0.1/x", "https://example.invalid:8443/a/b?c=d#e", "HTTP://host"})
        EXPECT_NO_THROW(HttpRequest(HttpMethod::Get, url)) << url;
    for (const char* url : {"", "/relative/path", "example.invalid/x", "ftp://host/file",
                            "file:///etc/passwd", "http://host/a\r\nX-Injected: 1", "gopher://host"})
        EXPECT_THROW(HttpRequest(HttpMethod::Get, url), Error) << url;
}

TEST(HttpRequest, RefusesHeadersThatCouldInjectOthers)
{
    HttpRequest request(HttpMethod::Post, "http://127.0.0.1/");
    // In "1\0002" the octal escape ends after three digits, giving '1', a zero byte and '2'; the
    // explicit length 3 keeps what follows the zero.
    const std::pair<std::string, std::string> refused[] = {{"X-A\r\nX-B", "1"},
                                                           {"X-A", "1\r\nX-B: 2"},
                                                           {"X-A", "1\nX-B: 2"},
                                                           {"X-A", "1\r"},
                                                           {"X-A", std::string("1\0002", 3)},
                                                           {"X-A: 1\r\n", ""},
                                                           {"X A", "1"},
                                                           {"X-A:", "1"},
                                                           {"", "1"}};
    for (const auto& [name, value] : refused)
        EXPECT_THROW(request.SetHeader(name, value), Error) << name << " = " << value;
    // A refused header must leave no trace, not even its name.
    EXPECT_TRUE(request.Headers().empty());
}

TEST(HttpRequest, SameHeaderNameReplacesTheValueInPlace)
{
    HttpRequest request(HttpMethod::Get, "http://127.0.0.1/");
    request.SetHeader("X-B", "1");
    request.SetHeader("X-A", "2");
    // Matches X-B, so the list stays at two entries, with X-B still first.
    request.SetHeader("x-b", "3");
    ASSERT_EQ(request.Headers().size(), 2u);
    EXPECT_EQ(request.Headers()[0].name, "X-B");
    EXPECT_EQ(request.Headers()[0].value, "3");
    EXPECT_EQ(request.Headers()[1].name, "X-A");
    EXPECT_TRUE(request.HasHeader("X-A"));
    EXPECT_FALSE(request.HasHeader("X-C"));
}
