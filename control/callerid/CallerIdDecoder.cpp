#include "control/callerid/CallerIdDecoder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Capacity of each text field including its terminator.
constexpr std::size_t TIME_FIELD = CALL_RECORD_NUMBER - CALL_RECORD_TIME;               // 25
constexpr std::size_t NUMBER_FIELD = 82 - CALL_RECORD_NUMBER;                            // 32
constexpr std::size_t NAME_FIELD = CALL_RECORD_NAME_ABSENCE - CALL_RECORD_NAME;          // 31
constexpr std::size_t NAME_ABSENCE_FIELD = CALL_RECORD_MESSAGES - CALL_RECORD_NAME_ABSENCE;  // 18
constexpr std::size_t MESSAGES_FIELD = CALL_RECORD_KIND - CALL_RECORD_MESSAGES;          // 31

// Value bytes of a number or a name that are used; the rest are dropped.
constexpr std::size_t MAX_TEXT_VALUE = 30;

constexpr const char* MONTH_NAMES[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

char* Field(CallRecord& record, std::size_t offset) {
    return reinterpret_cast<char*>(record.bytes + offset);
}

// Replaces a field with `length` bytes (already cut to fit) and a terminator.
void SetField(CallRecord& record, std::size_t offset, std::size_t capacity, const void* bytes,
              std::size_t length) {
    char* field = Field(record, offset);
    std::memset(field, 0, capacity);
    if (length > 0) std::memcpy(field, bytes, std::min(length, capacity - 1));
}

void SetText(CallRecord& record, std::size_t offset, std::size_t capacity, const char* text) {
    SetField(record, offset, capacity, text, std::strlen(text));
}

// A two-character field read as C atoi reads it: leading blanks, a sign,
// then digits up to the first other character.
int FieldValue(const std::uint8_t* chars) {
    const char text[3] = {static_cast<char>(chars[0]), static_cast<char>(chars[1]), '\0'};
    return std::atoi(text);
}

// Value MMDDhhmm. An out-of-range field leaves the time text empty.
void DecodeDateTime(const std::uint8_t* value, CallRecord& record) {
    const int month = FieldValue(value);
    const int day = FieldValue(value + 2);
    const int hour = FieldValue(value + 4);
    const int minute = FieldValue(value + 6);
    if (day < 1 || day > 31 || hour < 0 || hour > 24 || minute < 0 || minute > 60 || month < 1 ||
        month > 12) {
        return;
    }
    // Each field is shown as the two characters received (up to a NUL among them).
    const char hourText[3] = {static_cast<char>(value[4]), static_cast<char>(value[5]), '\0'};
    const char minuteText[3] = {static_cast<char>(value[6]), static_cast<char>(value[7]), '\0'};
    const char dayText[3] = {static_cast<char>(value[2]), static_cast<char>(value[3]), '\0'};
    char* field = Field(record, CALL_RECORD_TIME);
    std::memset(field, 0, TIME_FIELD);
    std::snprintf(field, TIME_FIELD, "%s-%s %s-%s", hourText, minuteText, dayText,
                  MONTH_NAMES[month - 1]);
}

bool IsNumberCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == ' ' || c == '(' || c == ')';
}

// Every value byte that is kept takes part in the clean-up, a NUL included
// (it becomes a space), so nothing after it is silently lost. `digitCount`
// runs on over all calling-line-identity parameters of one message.
void DecodeCallingLineId(const std::uint8_t* value, std::size_t length, CallRecord& record,
                         std::size_t& digitCount) {
    const std::size_t kept = std::min(length, MAX_TEXT_VALUE);
    SetField(record, CALL_RECORD_NUMBER, NUMBER_FIELD, value, kept);
    char* number = Field(record, CALL_RECORD_NUMBER);
    for (std::size_t i = 0; i < kept; ++i) {
        if (!IsNumberCharacter(number[i])) number[i] = ' ';
        if (number[i] >= '0' && number[i] <= '9') ++digitCount;
    }
    // A national number (leading 0) gets the outside-line digit 9 in front;
    // the field has room for the 30 kept characters plus this one.
    if (digitCount > 6 && number[0] == '0') {
        std::memmove(number + 1, number, kept + 1);
        number[0] = '9';
    }
}

const char* NumberAbsenceText(std::uint8_t reason) {
    if (reason == 0x4F) return "Number Unavailable";
    if (reason == 0x50) return "Number Withheld";
    return "Other RADN reason";
}

const char* NameAbsenceText(std::uint8_t reason) {
    if (reason == 0x4F) return "Name Unavailable";
    if (reason == 0x50) return "Name Withheld";
    return "Other RAN reason";
}

void DecodeMessageStatus(std::uint8_t count, CallRecord& record) {
    if (count == 0) {
        SetText(record, CALL_RECORD_MESSAGES, MESSAGES_FIELD, "No messages");
    } else if (count == 1) {
        SetText(record, CALL_RECORD_MESSAGES, MESSAGES_FIELD, "One or unspecified messages");
    } else {
        char* field = Field(record, CALL_RECORD_MESSAGES);
        std::memset(field, 0, MESSAGES_FIELD);
        std::snprintf(field, MESSAGES_FIELD, "%d %s", static_cast<int>(count), "messages");
    }
}

}  // namespace

void DecodeCallerId(const std::uint8_t* message, std::size_t available, CallRecord& record) {
    std::memset(record.bytes, 0, sizeof record.bytes);
    if (message == nullptr || available < 2 || message[0] != CID_MSG_CALL_SETUP) return;

    const std::size_t parameterBytes = message[1];
    // Parameters are read only from bytes that both belong to the message and
    // were received.
    const std::size_t end = std::min(available, 2 + parameterBytes);
    std::size_t digitCount = 0;
    std::size_t index = 0;
    for (std::size_t p = 0; p < parameterBytes; ++index) {
        const std::size_t typeAt = 2 + p;
        if (typeAt + 1 >= end) return;  // no room for a type and a length byte
        const std::uint8_t type = message[typeAt];
        const std::size_t length = message[typeAt + 1];
        const std::uint8_t* value = message + typeAt + 2;
        // A parameter whose value runs past the received message is corrupt:
        // it is not used, and decoding ends there like any other stop.
        if (typeAt + 2 + length > end) return;

        switch (type) {
            case CID_PARAM_DATE_TIME:
                if (length != 8) return;
                DecodeDateTime(value, record);
                break;
            case CID_PARAM_CALLING_LINE_ID:
                DecodeCallingLineId(value, length, record, digitCount);
                break;
            case CID_PARAM_NUMBER_ABSENCE:
                if (length != 1) return;
                SetText(record, CALL_RECORD_NUMBER, NUMBER_FIELD, NumberAbsenceText(value[0]));
                break;
            case CID_PARAM_CALLING_NAME:
                SetField(record, CALL_RECORD_NAME, NAME_FIELD, value, std::min(length, MAX_TEXT_VALUE));
                break;
            case CID_PARAM_NAME_ABSENCE:
                if (length != 1) return;
                SetText(record, CALL_RECORD_NAME_ABSENCE, NAME_ABSENCE_FIELD, NameAbsenceText(value[0]));
                break;
            case CID_PARAM_CALL_TYPE:
                if (length != 1 || index != 0) return;
                if (value[0] >= 0x80 && value[0] != 0x81) return;
                break;
            case CID_PARAM_MESSAGE_STATUS:
                if (length != 1) return;
                DecodeMessageStatus(value[0], record);
                break;
            default:
                break;  // parameters the record has no field for are skipped
        }
        p += length + 2;
    }
}
