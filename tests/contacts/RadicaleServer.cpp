/*
 * Runs a Radicale CardDAV server as a child process for the tests. Its config, plain-text users
 * file and store live in a temporary folder, with one address book named book for the user. The
 * constructor picks a free loopback port and writes all of these files. Start launches the Python
 * module and waits until the port accepts connections, and Stop ends the process. Cards can be
 * written straight into the store with PutCard, even while the server runs, or sent over HTTP with
 * Put, which returns the status code.
 */
#include "RadicaleServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/time.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace testsupport {

namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// A port nobody listens on now.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A successful connect is taken to mean the server is up.
bool Listening(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(port);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// Standard Base64 with '=' padding, for the Basic Authorization header. Each 3 bytes become 4
// digits; a last group of the single byte 'a' (0x61) gives group 0x610000, so 'Y', 'Q' and then
// two '='.
std::string Base64(const std::string& text) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += 3) {
        // Each byte goes through unsigned char, so values above 127 do not sign-extend into the
        // group.
        std::uint32_t group = static_cast<unsigned char>(text[i]) << 16;
        if (i + 1 < text.size()) group |= static_cast<unsigned char>(text[i + 1]) << 8;
        if (i + 2 < text.size()) group |= static_cast<unsigned char>(text[i + 2]);
        out += kDigits[(group >> 18) & 63];
        out += kDigits[(group >> 12) & 63];
        out += i + 1 < text.size() ? kDigits[(group >> 6) & 63] : '=';
        out += i + 2 < text.size() ? kDigits[group & 63] : '=';
    }
    return out;
}

}  // namespace

RadicaleServer::RadicaleServer(std::string user, std::string password)
    : user_(std::move(user)), password_(password), port_(FreePort()) {
    // The users file uses the user:password form, which the config reads with htpasswd_encryption
    // = plain.
    folder_.Write("users", user_ + ":" + password + "\n");
    folder_.Write("config", "[server]\nhosts = 127.0.0.1:" + std::to_string(port_) +
                                "\n[auth]\ntype = htpasswd\nhtpasswd_filename = " + folder_.File("users") +
                                "\nhtpasswd_encryption = plain\ndelay = 0\n[storage]\nfilesystem_folder = " +
                                folder_.File("store") + "\n[rights]\ntype = owner_only\n[web]\ntype = none\n");
    // A collection-root/user/book folder tagged VADDRESSBOOK in .Radicale.props becomes the
    // address book at /user/book/, the path that BookUrl returns.
    const std::string book = folder_.File("store/collection-root/" + user_ + "/book");
    std::filesystem::create_directories(book);
    WriteFile(book + "/.Radicale.props", R"({"tag": "VADDRESSBOOK"})");
}

RadicaleServer::~RadicaleServer() { Stop(); }

bool RadicaleServer::Start() {
    // Stop comes first, so a second Start replaces the running process instead of leaving it
    // behind.
    Stop();
    process_ = std::make_unique<ChildProcess>(
        BR_RADICALE_PYTHON, std::vector<std::string>{"-m", "radicale", "--config", folder_.File("config")},
        folder_.File("log"));
    // Polls up to 200 times with waits of up to 50 ms each, about 10 seconds in all. A process
    // that exits during a wait makes Start fail at once, and its output is in Log.
    for (int i = 0; i < 200; ++i) {
        if (Listening(port_)) return true;
        if (process_->Wait(std::chrono::milliseconds(50))) return false;
    }
    return false;
}

void RadicaleServer::Stop() {
    if (!process_) return;
    // SIGTERM first, with 10 seconds to end; after that SIGKILL and a wait with no limit.
    process_->Signal(SIGTERM);
    if (!process_->Wait(std::chrono::seconds(10))) {
        process_->Signal(SIGKILL);
        process_->Wait();
    }
    process_.reset();
}

std::string RadicaleServer::BookUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + user_ + "/book/";
}

void RadicaleServer::PutCard(const std::string& name, const std::string& vcard) const {
    WriteFile(folder_.File("store/collection-root/" + user_ + "/book/" + name + ".vcf"), vcard);
}

int RadicaleServer::Put(const std::string& name, const std::string& vcard) const {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A 10-second receive timeout keeps the reply loop from waiting forever on a silent server.
    const timeval wait{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in address = Loopback(port_);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        // 0 stands for no status: either connect failed or the reply was not HTTP.
        return 0;
    }
    const std::string request = "PUT /" + user_ + "/book/" + name + ".vcf HTTP/1.1\r\nHost: 127.0.0.1:" +
                                std::to_string(port_) + "\r\nAuthorization: Basic " +
                                Base64(user_ + ":" + password_) +
                                "\r\nContent-Type: text/vcard; charset=utf-8\r\nContent-Length: " +
                                std::to_string(vcard.size()) + "\r\nConnection: close\r\n\r\n" + vcard;
    for (std::size_t sent = 0; sent < request.size();) {
        // send may write only part of the request, so the loop goes on from where it stopped.
        // MSG_NOSIGNAL turns a closed connection into an error instead of SIGPIPE.
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    std::string reply;
    char buffer[4096];
    // Because the request asks for Connection: close, the reply is read until the server closes
    // the connection.
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    // "HTTP/1.1 201 Created"
    if (reply.rfind("HTTP/", 0) != 0 || reply.find(' ') == std::string::npos) return 0;
    // The code after the first space: for "HTTP/1.1 201 Created", atoi reads 201 and stops at the
    // next space.
    return std::atoi(reply.c_str() + reply.find(' ') + 1);
}

std::string RadicaleServer::Log() const { return ReadFile(folder_.File("log")); }

}  // namespace testsupport
