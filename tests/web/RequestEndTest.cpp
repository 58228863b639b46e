#include "app/web/RequestEnd.h"

#include <gtest/gtest.h>

namespace {

// The bytes after the request line decide whether a connection may close
// without reading further; a wrong "yes" would reset a client's connection.
TEST(IsCompleteRequestWithoutBody, OnlyAWholeHeaderBlockWithNothingAfterIt) {
    const struct {
        const char* afterLine;
        bool complete;
    } cases[] = {
        {"\r\n", true},
        {"\n", true},
        {"Host: a\r\nAccept: */*\r\n\r\n", true},
        {"Host: a\n\n", true},
        {"", false},                                   // headers may follow
        {"Host: a\r\n", false},                        // no empty line yet
        {"Host: a\r\nAcc", false},                     // a header cut short
        {"Host: a\r\n\r\nGET / HTTP/1.1\r\n", false},  // more after the block
        {"Content-Length: 5\r\n\r\n", false},          // a body follows
        {"content-LENGTH: 0\r\n\r\n", false},
        {"Transfer-Encoding: chunked\r\n\r\n", false},
        {"X-Content-Length-Note: 1\r\n\r\n", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsCompleteRequestWithoutBody(c.afterLine), c.complete) << '"' << c.afterLine << '"';
    }
}

}  // namespace
