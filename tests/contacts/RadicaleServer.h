#pragma once
// A real Radicale address-book server on 127.0.0.1 for one test: its own
// folder, configuration and user (password file in plain text), one address
// book "book" of that user whose cards the test writes straight into the
// server's storage folder or puts through the server.

#include <memory>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"

namespace testsupport {

class RadicaleServer {
public:
    RadicaleServer(std::string user, std::string password);
    ~RadicaleServer();
    RadicaleServer(const RadicaleServer&) = delete;
    RadicaleServer& operator=(const RadicaleServer&) = delete;

    // Starts the server (again, on the same port); false when it does not
    // listen within ten seconds (Log() says why).
    bool Start();
    void Stop();

    // The address book's collection URL.
    std::string BookUrl() const;
    // Writes or replaces one card of the book.
    void PutCard(const std::string& name, const std::string& vcard) const;
    // Writes or replaces one card through the running server, with HTTP PUT
    // as its owner; returns the reply's status code, 0 without a reply.
    int Put(const std::string& name, const std::string& vcard) const;
    std::string Log() const;

private:
    TempFolder folder_;
    std::string user_;
    std::string password_;
    int port_ = 0;
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace testsupport
