/*
 * Implements LinkOutput by turning each posted event into a short string. It keeps whole call
 * records aside and logs command answers in a separate list. Only a 1-byte digit, a 3-byte count
 * set and a full CallRecord are decoded. Any other event logs its code, plus "+length" when the
 * length is nonzero.
 */
#pragma once
// A LinkOutput that records, in order, what the receive state machine posts
// and replies, as short readable entries: "ev5", "digit:D", "counts:2,1,0",
// "call:2:<number>", "ACK", "NAK".

#include <cstdint>
#include <string>
#include <vector>

#include "control/callerid/CallRecord.h"
#include "control/link/DeviceNotice.h"
#include "control/link/LinkReceiver.h"

class RecordingOutput final : public LinkOutput {
public:
    int PostEvent(std::int32_t code, const void* data, std::uint32_t length) override {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        // A nonzero result marks the post as failed. LostEventIsAnsweredWithNak expects the
        // receiver to send a NAK after it.
        if (failPosts) {
            log.push_back("lost" + std::to_string(code));
            return 7;
        }
        if (code == DEVICE_EVENT_DIGIT && length == 1) {
            log.push_back(std::string("digit:") + static_cast<char>(bytes[0]));
        } else if (code == DEVICE_EVENT_COUNTS && length == 3) {
            log.push_back("counts:" + std::to_string(bytes[0]) + "," + std::to_string(bytes[1]) + "," +
                          std::to_string(bytes[2]));
        } else if (code == DEVICE_EVENT_CALL && length == sizeof(CallRecord)) {
            CallRecord record;
            std::copy(bytes, bytes + length, record.bytes);
            records.push_back(record);
            log.push_back("call:" + std::to_string(record.Kind()) + ":" + record.Number());
        } else {
            log.push_back("ev" + std::to_string(code) + (length ? "+" + std::to_string(length) : ""));
        }
        return 0;
    }
    void SendReply(std::uint8_t reply) override {
        // Any reply other than 0x06 or 0x15 is logged with its number, so a stray reply still
        // fails the log comparison.
        log.push_back(reply == 0x06 ? "ACK" : reply == 0x15 ? "NAK" : "reply?" + std::to_string(reply));
    }

    // Answers to commands, apart from the log: "<code>:<answer>".
    void CommandAnswered(std::uint8_t code, CommandAnswer answer) override {
        answers.push_back(std::to_string(code) + ":" + std::to_string(static_cast<int>(answer)));
    }

    bool failPosts = false;
    std::vector<std::string> answers;
    std::vector<std::string> log;
    std::vector<CallRecord> records;
};
