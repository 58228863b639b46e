/*
 * Tests CardDavClient against a Radicale process and against FakeServer, a small HTTP server in
 * the test that gives fixed answers. Watched wraps a client, counts its contactsChanged signals
 * and keeps its problem texts. Its Refresh starts one fetch and runs the Qt event loop until the
 * client is no longer busy. The tests check that an unchanged book costs one request, that each
 * failure is reported once per outage while the last good contacts stay, how redirects treat
 * credentials, and for which URLs plain HTTP is accepted. main creates the QCoreApplication that
 * signals and sockets need.
 */
#include "app/contacts/CardDavClient.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <algorithm>
#include <functional>
#include <map>

#include "RadicaleServer.h"
#include "app/contacts/CardDavUrl.h"

namespace {

using testsupport::RadicaleServer;

std::string Card(const std::string& uid, const std::string& name, const std::string& number) {
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + name + "\r\nTEL:" + number + "\r\nEND:VCARD\r\n";
}

ContactSettings Account(const std::string& url, const std::string& password) {
    ContactSettings settings;
    settings.cardDavUrl = url;
    settings.cardDavUser = "anna";
    settings.cardDavPassword = password;
    return settings;
}

// A client with what it reported: the problems and how often its contacts
// changed.
struct Watched {
    // Connected in the constructor, before any refresh, so no signal from the first look is
    // missed.
    explicit Watched(const ContactSettings& settings) : client(settings) {
        QObject::connect(&client, &CardDavClient::problem,
                         [this](const std::string& text) { problems.push_back(text); });
        QObject::connect(&client, &CardDavClient::contactsChanged, [this] { ++changes; });
    }

    // One look, to its end.
    bool Refresh() {
        client.Refresh();
        // qWaitFor runs the event loop while it waits, which lets the network replies arrive;
        // false means the client was still busy after 20 seconds.
        return QTest::qWaitFor([this] { return !client.Busy(); }, 20000);
    }

    // Sorted so that comparisons do not depend on the order in which the server lists its cards.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& contact : client.Contacts()) names.push_back(contact.name);
        std::sort(names.begin(), names.end());
        return names;
    }

    CardDavClient client;
    std::vector<std::string> problems;
    int changes = 0;
};

class CardDavWithRadicale : public ::testing::Test {
protected:
    void SetUp() override {
        server.PutCard("t1", Card("t1", "Tobias Fenwick", "01632 960333"));
        ASSERT_TRUE(server.Start()) << server.Log();
    }

    RadicaleServer server{"anna", "secret"};
};

TEST_F(CardDavWithRadicale, ReadsTheBookAndAnUnchangedBookCostsOneRequest) {
    Watched watched(Account(server.BookUrl(), "secret"));
    ASSERT_TRUE(watched.Refresh());
    EXPECT_EQ(watched.problems, std::vector<std::string>{});
    EXPECT_EQ(watched.Names(), std::vector<std::string>{"Tobias Fenwick"});
    EXPECT_EQ(watched.changes, 1);
    const int requests = watched.client.RequestsSent();

    // A second look at an unchanged book adds exactly one request and no contactsChanged signal. A
    // card added later raises the count to 2.
    ASSERT_TRUE(watched.Refresh());
    EXPECT_EQ(watched.client.RequestsSent(), requests + 1);
    EXPECT_EQ(watched.changes, 1);

    server.PutCard("i1", Card("i1", "Ines Marlow", "01632 960444"));
    ASSERT_TRUE(watched.Refresh());
    EXPECT_EQ(watched.changes, 2);
    EXPECT_EQ(watched.Names(), (std::vector<std::string>{"Ines Marlow", "Tobias Fenwick"}));
    EXPECT_EQ(watched.problems, std::vector<std::string>{});
}

TEST_F(CardDavWithRadicale, AWrongPasswordIsReportedOnce) {
    Watched watched(Account(server.BookUrl(), "wrong"));
    ASSERT_TRUE(watched.Refresh());
    // Two refreshes that meet the same refusal still give one problem text and no contacts.
    ASSERT_TRUE(watched.Refresh());
    ASSERT_EQ(watched.problems.size(), 1u);
    EXPECT_NE(watched.problems[0].find("refused the user name or password"), std::string::npos) << watched.problems[0];
    EXPECT_TRUE(watched.client.Contacts().empty());
    EXPECT_EQ(watched.changes, 0);
}

TEST_F(CardDavWithRadicale, AStoppedServerKeepsTheLastGoodCopyAndIsReportedOncePerOutage) {
    Watched watched(Account(server.BookUrl(), "secret"));
    ASSERT_TRUE(watched.Refresh());
    ASSERT_EQ(watched.Names(), std::vector<std::string>{"Tobias Fenwick"});

    server.Stop();
    ASSERT_TRUE(watched.Refresh());
    ASSERT_TRUE(watched.Refresh());
    ASSERT_EQ(watched.problems.size(), 1u);
    EXPECT_NE(watched.problems[0].find("cannot be reached"), std::string::npos) << watched.problems[0];
    EXPECT_EQ(watched.Names(), std::vector<std::string>{"Tobias Fenwick"});

    // Once the server is back, one good look ends the outage without a new report. Stopping it
    // again counts as a new outage and gives a second report.
    ASSERT_TRUE(server.Start()) << server.Log();
    ASSERT_TRUE(watched.Refresh());
    EXPECT_EQ(watched.problems.size(), 1u);
    server.Stop();
    ASSERT_TRUE(watched.Refresh());
    EXPECT_EQ(watched.problems.size(), 2u);
    EXPECT_EQ(watched.Names(), std::vector<std::string>{"Tobias Fenwick"});
}

// An HTTP server of the test's own on 127.0.0.1 that answers every request
// with `answer` and keeps the requests it was sent.
class FakeServer {
public:
    explicit FakeServer(std::function<QByteArray(const QByteArray& request)> answer) : answer_(std::move(answer)) {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
                    // Data is collected per socket until the end of the headers and the announced
                    // body are in. Only then is the request kept and answered, and the connection
                    // closed.
                    buffer_[socket] += socket->readAll();
                    const QByteArray& request = buffer_[socket];
                    const qsizetype end = request.indexOf("\r\n\r\n");
                    if (end < 0) return;
                    // The header name is looked for in a lowercased copy, and its value starts 15
                    // characters later, right after "content-length:". A request without this
                    // header is taken to have no body.
                    const qsizetype lengthAt = request.toLower().indexOf("content-length:");
                    const qsizetype length =
                        lengthAt < 0 ? 0 : request.mid(lengthAt + 15).split('\r')[0].trimmed().toLongLong();
                    // For example, headers ending at byte 100 with Content-Length 20 wait until
                    // 124 bytes have arrived.
                    if (request.size() < end + 4 + length) return;
                    requests.push_back(request);
                    socket->write(answer_(request));
                    socket->disconnectFromHost();
                });
            }
        });
    }

    int Port() const { return server_.serverPort(); }
    std::vector<QByteArray> requests;

private:
    std::function<QByteArray(const QByteArray&)> answer_;
    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> buffer_;
};

// Gives the body length and Connection: close, so the client reads this one answer to its end.
QByteArray Answer(const QByteArray& status, const QByteArray& headers, const QByteArray& body) {
    return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// A CardDAV multistatus reply with one card and its ETag, served as the book by the fake servers.
const QByteArray kCards =
    R"(<?xml version="1.0"?><multistatus xmlns="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav"><response>)"
    R"(<href>/real/a.vcf</href><propstat><prop><getetag>"1"</getetag><C:address-data>BEGIN:VCARD
FN:Moved Book
TEL:1
END:VCARD
</C:address-data></prop></propstat></response></multistatus>)";

// The configured server redirects to localhost on another port. The client must not go on with the
// credentials there, so the second server gets no request and the redirect is reported.
TEST(CardDavClient, ARedirectToAnotherHostGetsNoCredentials) {
    FakeServer elsewhere([](const QByteArray&) { return Answer("207 Multi-Status", "", kCards); });
    FakeServer configured([&](const QByteArray&) {
        // "localhost" is another host than the configured 127.0.0.1, though
        // it is the same computer.
        return Answer("307 Temporary Redirect",
                      "Location: http://localhost:" + QByteArray::number(elsewhere.Port()) + "/real/\r\n", "");
    });
    Watched watched(Account("http://127.0.0.1:" + std::to_string(configured.Port()) + "/book/", "secret"));
    ASSERT_TRUE(watched.Refresh());
    ASSERT_EQ(configured.requests.size(), 1u);
    // The first request, to the configured server, did carry the Basic credentials.
    EXPECT_TRUE(configured.requests[0].contains("Authorization: Basic YW5uYTpzZWNyZXQ="));
    EXPECT_TRUE(elsewhere.requests.empty());
    ASSERT_EQ(watched.problems.size(), 1u);
    EXPECT_NE(watched.problems[0].find("sent the request on to"), std::string::npos) << watched.problems[0];
    EXPECT_TRUE(watched.client.Contacts().empty());
}

TEST(CardDavClient, ARedirectOnTheSameServerIsFollowedWithTheCredentials) {
    FakeServer configured([](const QByteArray& request) {
        // Only the PROPFIND to /book/ is redirected, and any other request without the credentials
        // gets 401. So the name appears only if the credentials went along to /real/.
        if (request.startsWith("PROPFIND /book/ ")) return Answer("301 Moved Permanently", "Location: /real/\r\n", "");
        if (!request.contains("Authorization: Basic YW5uYTpzZWNyZXQ=")) return Answer("401 Unauthorized", "", "");
        return Answer("207 Multi-Status", "", kCards);
    });
    Watched watched(Account("http://127.0.0.1:" + std::to_string(configured.Port()) + "/book/", "secret"));
    ASSERT_TRUE(watched.Refresh());
    EXPECT_EQ(watched.problems, std::vector<std::string>{});
    EXPECT_EQ(watched.Names(), std::vector<std::string>{"Moved Book"});
}

TEST(CardDavClient, AnAnswerThatIsNotAnAddressBookKeepsTheLastGoodCopy) {
    bool broken = false;
    FakeServer server([&](const QByteArray&) {
        // broken is read on each request, so setting it changes the next answer without restarting
        // the server.
        return Answer("207 Multi-Status", "", broken ? QByteArray("<html>maintenance</html>") : kCards);
    });
    Watched watched(Account("http://127.0.0.1:" + std::to_string(server.Port()) + "/book/", "secret"));
    ASSERT_TRUE(watched.Refresh());
    ASSERT_EQ(watched.Names(), std::vector<std::string>{"Moved Book"});
    broken = true;
    ASSERT_TRUE(watched.Refresh());
    ASSERT_TRUE(watched.Refresh());
    ASSERT_EQ(watched.problems.size(), 1u);
    EXPECT_NE(watched.problems[0].find("not an address book"), std::string::npos) << watched.problems[0];
    EXPECT_EQ(watched.Names(), std::vector<std::string>{"Moved Book"});
}

// CardDavUrlProblem gives no text for an accepted URL and a problem text otherwise. Plain http
// passes for 127.x.x.x, localhost and ::1, but not for a host that merely begins with localhost.
TEST(CardDavClient, PlainHttpOnlyToThisComputer) {
    const struct {
        const char* url;
        const char* problem;  // nullptr: accepted
    } cases[] = {
        {"https://dav.example.org/anna/book/", nullptr},
        {"http://127.0.0.1:5232/anna/book/", nullptr},
        {"http://127.8.9.10/book/", nullptr},
        {"http://localhost:5232/book/", nullptr},
        {"http://[::1]:5232/book/", nullptr},
        {"http://dav.example.org/anna/book/", "unencrypted"},
        {"http://192.0.2.7/book/", "unencrypted"},
        {"http://localhost.example.org/book/", "unencrypted"},
        {"ftp://dav.example.org/book/", "not a web address"},
        {"dav.example.org/book/", "not a web address"},
        {"", "not a web address"},
    };
    for (const auto& c : cases) {
        const auto problem = CardDavUrlProblem(c.url);
        if (c.problem == nullptr) {
            // The message, which dereferences problem, is only streamed when the expectation
            // fails, that is when problem holds a text.
            EXPECT_FALSE(problem) << c.url << ": " << *problem;
        } else {
            ASSERT_TRUE(problem) << c.url;
            EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
        }
    }
    // A URL that the check rejects is reported once, without any request being sent.
    Watched watched(Account("http://192.0.2.7/book/", "secret"));
    ASSERT_TRUE(watched.Refresh());
    EXPECT_EQ(watched.client.RequestsSent(), 0);
    ASSERT_EQ(watched.problems.size(), 1u);
    EXPECT_NE(watched.problems[0].find("unencrypted"), std::string::npos);
}

}  // namespace

// InitGoogleTest runs first and removes gtest's own flags from argc and argv before
// QCoreApplication sees them.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
