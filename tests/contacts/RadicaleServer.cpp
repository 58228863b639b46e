#include "RadicaleServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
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

bool Listening(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(port);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

}  // namespace

RadicaleServer::RadicaleServer(std::string user, std::string password) : user_(std::move(user)), port_(FreePort()) {
    folder_.Write("users", user_ + ":" + password + "\n");
    folder_.Write("config", "[server]\nhosts = 127.0.0.1:" + std::to_string(port_) +
                                "\n[auth]\ntype = htpasswd\nhtpasswd_filename = " + folder_.File("users") +
                                "\nhtpasswd_encryption = plain\ndelay = 0\n[storage]\nfilesystem_folder = " +
                                folder_.File("store") + "\n[rights]\ntype = owner_only\n[web]\ntype = none\n");
    const std::string book = folder_.File("store/collection-root/" + user_ + "/book");
    std::filesystem::create_directories(book);
    WriteFile(book + "/.Radicale.props", R"({"tag": "VADDRESSBOOK"})");
}

RadicaleServer::~RadicaleServer() { Stop(); }

bool RadicaleServer::Start() {
    Stop();
    process_ = std::make_unique<ChildProcess>(
        BR_RADICALE_PYTHON, std::vector<std::string>{"-m", "radicale", "--config", folder_.File("config")},
        folder_.File("log"));
    for (int i = 0; i < 200; ++i) {
        if (Listening(port_)) return true;
        if (process_->Wait(std::chrono::milliseconds(50))) return false;
    }
    return false;
}

void RadicaleServer::Stop() {
    if (!process_) return;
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

std::string RadicaleServer::Log() const { return ReadFile(folder_.File("log")); }

}  // namespace testsupport
