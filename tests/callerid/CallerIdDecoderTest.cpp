/*
 * Feeds hand-built call set-up messages to DecodeCallerId and checks the CallRecord texts it
 * fills: time, number, name, name-absence reason and message count. Message builds each message
 * from type and value pairs. ExpectTexts decodes a copy into a record prefilled with junk bytes,
 * then compares every text against the expected ones. The well-formed cases pin the formatting
 * rules. The malformed cases check that decoding stops at a bad parameter but keeps everything
 * decoded before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "control/callerid/CallerIdDecoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One parameter: a type byte and a raw value whose size becomes its one-byte length, cast without
// a check.
struct Param {
    std::uint8_t type;
    std::string value;
};

// A call set-up message whose length byte counts exactly the parameters given.
Bytes Message(const std::vector<Param>& params, std::uint8_t messageType = 0x80) {
    // Byte 0 holds the message type and byte 1 the length, which is filled in once the parameters
    // are appended.
    Bytes message{messageType, 0};
    for (const Param& p : params) {
        message.push_back(p.type);
        message.push_back(static_cast<std::uint8_t>(p.value.size()));
        for (char c : p.value) message.push_back(static_cast<std::uint8_t>(c));
    }
    // The length leaves out the two header bytes: 0x02 with value 12 makes 80 04 02 02 '1' '2', so
    // the length is 4.
    message[1] = static_cast<std::uint8_t>(message.size() - 2);
    return message;
}

// Expected decoded texts, where an empty string means that field stays empty.
struct Texts {
    std::string time;
    std::string number;
    std::string name;
    std::string nameAbsence;
    std::string messages;
};

struct Case {
    const char* what;
    Bytes message;
    Texts expected;
};

void ExpectTexts(const Case& c) {
    SCOPED_TRACE(c.what);
    // An exact-size heap copy, so that any read past the message is caught by ASan.
    auto* exact = new std::uint8_t[c.message.size()];
    std::copy(c.message.begin(), c.message.end(), exact);
    CallRecord record;
    std::memset(record.bytes, 0xAB, sizeof record.bytes);  // the decoder must clear it all
    // The size passed is the buffer's true size, which the malformed cases depend on when their
    // length byte claims more.
    DecodeCallerId(exact, c.message.size(), record);
    delete[] exact;
    EXPECT_EQ(record.Time(), c.expected.time);
    EXPECT_EQ(record.Number(), c.expected.number);
    EXPECT_EQ(record.Name(), c.expected.name);
    EXPECT_EQ(record.NameAbsence(), c.expected.nameAbsence);
    EXPECT_EQ(record.Messages(), c.expected.messages);
    // Kind is expected to be 0 in every case, including those carrying a call type parameter.
    EXPECT_EQ(record.Kind(), 0);
}

// Forty characters, more than the 30 that the number and name fields keep.
const std::string kForty = "0123456789012345678901234567890123456789";

// A date value is read as month, day, hour and minute, two characters each, and written as
// hour-minute day-month, so 03151405 gives 14-05 15-MAR. Fields are checked by their atoi values
// but copied as sent: " 2+1 9-0" gives month 2, day +1, hour " 9" and minute -0, which is " 9--0
// +1-FEB". Day 00, month 13 or hour 25 leaves the time empty while later parameters still decode.
TEST(DecodeCallerId, WellFormedMessages) {
    // Numbers keep separators, turn other bytes including NUL into spaces, and are cut to 30
    // characters. A 9 is put in front of 0123456 and 01234567 but not of 012345 or 1234567. Two
    // number parameters 1234 then 0123 give 90123, the later one replacing the earlier. Reason P
    // reads as Withheld and O as Unavailable, and the shown other letters give the Other reason
    // texts. Message count 0 gives No messages and 1 gives One or unspecified messages.
    const std::vector<Case> cases = {
        {"date, time and number", Message({{0x01, "03151405"}, {0x02, "12"}}),
         {"14-05 15-MAR", "12", "", "", ""}},
        {"hour 00", Message({{0x01, "01010005"}}), {"00-05 01-JAN", "", "", "", ""}},
        {"minute 00", Message({{0x01, "12311300"}}), {"13-00 31-DEC", "", "", "", ""}},
        {"hour 24 and minute 60 are accepted", Message({{0x01, "06302460"}}),
         {"24-60 30-JUN", "", "", "", ""}},
        {"fields read as atoi reads them", Message({{0x01, " 2+1 9-0"}}),
         {" 9--0 +1-FEB", "", "", "", ""}},
        {"day 00 gives no time, decoding goes on", Message({{0x01, "03001405"}, {0x02, "12"}}),
         {"", "12", "", "", ""}},
        {"month 13 gives no time, decoding goes on", Message({{0x01, "13151405"}, {0x02, "12"}}),
         {"", "12", "", "", ""}},
        {"hour 25 gives no time", Message({{0x01, "03152505"}}), {"", "", "", "", ""}},
        {"8 digits with leading 0 get a 9", Message({{0x02, "01234567"}}),
         {"", "901234567", "", "", ""}},
        {"7 digits with leading 0 get a 9", Message({{0x02, "0123456"}}),
         {"", "90123456", "", "", ""}},
        {"6 digits stay", Message({{0x02, "012345"}}), {"", "012345", "", "", ""}},
        {"7 digits without leading 0 stay", Message({{0x02, "1234567"}}), {"", "1234567", "", "", ""}},
        {"separators stay, other characters become spaces", Message({{0x02, "+44 (20) 7-1#2"}}),
         {"", " 44 (20) 7-1 2", "", "", ""}},
        {"a NUL inside a number becomes a space", Message({{0x02, std::string("12\0" "34", 5)}}),
         {"", "12 34", "", "", ""}},
        {"a 40-byte number keeps 30 and the 9 makes 31", Message({{0x02, kForty}}),
         {"", "9" + kForty.substr(0, 30), "", "", ""}},
        {"digit count runs over both numbers", Message({{0x02, "1234"}, {0x02, "0123"}}),
         {"", "90123", "", "", ""}},
        {"number withheld", Message({{0x04, "P"}}), {"", "Number Withheld", "", "", ""}},
        {"number unavailable", Message({{0x04, "O"}}), {"", "Number Unavailable", "", "", ""}},
        {"other number reason", Message({{0x04, "A"}}), {"", "Other RADN reason", "", "", ""}},
        {"a later number replaces the reason", Message({{0x04, "P"}, {0x02, "555"}}),
         {"", "555", "", "", ""}},
        {"a later reason replaces the number", Message({{0x02, "01234567"}, {0x04, "O"}}),
         {"", "Number Unavailable", "", "", ""}},
        {"name as received", Message({{0x07, "J. Smith & Co"}}), {"", "", "J. Smith & Co", "", ""}},
        {"a 40-byte name keeps 30", Message({{0x07, kForty}}), {"", "", kForty.substr(0, 30), "", ""}},
        {"name withheld", Message({{0x08, "P"}}), {"", "", "", "Name Withheld", ""}},
        {"name unavailable", Message({{0x08, "O"}}), {"", "", "", "Name Unavailable", ""}},
        {"other name reason", Message({{0x08, "x"}}), {"", "", "", "Other RAN reason", ""}},
        {"no messages", Message({{0x13, std::string(1, '\0')}}), {"", "", "", "", "No messages"}},
        {"one message", Message({{0x13, "\x01"}}), {"", "", "", "", "One or unspecified messages"}},
        {"seven messages", Message({{0x13, "\x07"}}), {"", "", "", "", "7 messages"}},
        {"255 messages", Message({{0x13, "\xFF"}}), {"", "", "", "", "255 messages"}},
        {"call type 0x81 first is accepted", Message({{0x11, "\x81"}, {0x02, "12"}}),
         {"", "12", "", "", ""}},
        {"call type 0x02 first is accepted", Message({{0x11, "\x02"}, {0x02, "12"}}),
         {"", "12", "", "", ""}},
        {"unknown parameters are skipped", Message({{0x03, "abc"}, {0x02, "12"}, {0xE0, ""}}),
         {"", "12", "", "", ""}},
        {"everything at once",
         Message({{0x11, "\x01"}, {0x01, "11302359"}, {0x02, "0201234567"}, {0x07, "ACME"},
                  {0x13, "\x03"}}),
         {"23-59 30-NOV", "90201234567", "ACME", "", "3 messages"}},
    };
    // Each case gets its own exact-size buffer and junk-filled record.
    for (const Case& c : cases) ExpectTexts(c);
}

// An empty or header-only message, message type 0x82, a parameter of the wrong length, or a call
// type that is not first or is 0x90 ends decoding. So does a length that runs past the buffer or
// past the declared message length. Whatever was decoded before the bad parameter stays.
TEST(DecodeCallerId, MalformedMessagesKeepWhatCameBefore) {
    Bytes numberThenTruncated = Message({{0x02, "12"}});
    // A length of 10 claims more than the five bytes that follow, so the trailing 0x07 has no
    // length byte and only the number survives.
    numberThenTruncated[1] = 10;  // claims more parameter bytes than arrive
    numberThenTruncated.push_back(0x07);

    Bytes longValue = Message({{0x02, "12"}, {0x07, "NAME"}});
    // Removing two bytes leaves the name value as NA while its length byte still says 4.
    longValue.resize(longValue.size() - 2);  // name value cut short
    // The length byte is set to the whole size, 10, which is two more than the 8 parameter bytes
    // present.
    longValue[1] = static_cast<std::uint8_t>(longValue.size());  // and length byte claims more

    Bytes pastMessageLength = Message({{0x02, "12"}, {0x07, "NAME"}});
    // A length of 6 covers the number parameter and only the name's type and length bytes, so the
    // name's value lies beyond the declared message though still inside the buffer.
    pastMessageLength[1] = 6;  // the name parameter runs past the message

    const std::vector<Case> cases = {
        {"empty", {}, {}},
        {"type byte only", {0x80}, {}},
        {"message type 0x82", Message({{0x02, "12"}, {0x07, "X"}}, 0x82), {}},
        {"date of length 7 stops", Message({{0x02, "12"}, {0x01, "0315140"}, {0x07, "X"}}),
         {"", "12", "", "", ""}},
        {"number reason of length 2 stops", Message({{0x07, "N"}, {0x04, "PP"}, {0x02, "12"}}),
         {"", "", "N", "", ""}},
        {"name reason of length 0 stops", Message({{0x08, ""}, {0x02, "12"}}), {}},
        {"message status of length 2 stops", Message({{0x13, "\x01\x01"}, {0x02, "12"}}), {}},
        {"call type second stops", Message({{0x02, "12"}, {0x11, "\x81"}, {0x07, "X"}}),
         {"", "12", "", "", ""}},
        {"call type 0x90 stops", Message({{0x11, "\x90"}, {0x02, "12"}}), {}},
        {"call type of length 2 stops", Message({{0x11, "\x01\x01"}, {0x02, "12"}}), {}},
        {"length byte missing", Bytes{0x80, 0x03, 0x02}, {}},
        {"message longer than received", numberThenTruncated, {"", "12", "", "", ""}},
        {"value cut short", longValue, {"", "12", "", "", ""}},
        {"parameter runs past the message length", pastMessageLength, {"", "12", "", "", ""}},
    };
    for (const Case& c : cases) ExpectTexts(c);
}

// A null pointer with size 0 must still zero every byte of the record.
TEST(DecodeCallerId, NullMessageGivesEmptyRecord) {
    CallRecord record;
    std::memset(record.bytes, 0x55, sizeof record.bytes);
    DecodeCallerId(nullptr, 0, record);
    for (std::uint8_t b : record.bytes) ASSERT_EQ(b, 0);
}

}  // namespace
