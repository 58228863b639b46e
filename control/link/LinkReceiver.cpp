#include "control/link/LinkReceiver.h"

#include <algorithm>

#include "control/callerid/CallerIdDecoder.h"
#include "control/link/DeviceNotice.h"

namespace {

constexpr std::uint8_t NO_DIGIT = 0xFF;
// A clock reply carries the missed-call counts in data bytes 8, 9 and 10.
constexpr std::size_t COUNTS_OFFSET = 8;
constexpr std::size_t COUNTS_LENGTH = 3;

}  // namespace

bool LinkReceiver::BeginCommand(std::uint8_t code) {
    if (state_ != LinkState::Idle) return false;
    frameKind_ = code;
    if (code == CMD_NEXT_CALL || code == MSG_CALLER_ID) {
        state_ = LinkState::AwaitData;
        receiveCount_ = 0;
    } else {
        state_ = LinkState::AwaitReply;
    }
    return true;
}

void LinkReceiver::AbandonCommand() {
    if (state_ == LinkState::AwaitReply || state_ == LinkState::AwaitData) state_ = LinkState::Idle;
}

void LinkReceiver::BeginFrame(std::uint8_t lead) {
    receiveCount_ = 0;
    frameKind_ = lead;
    checksum_ = lead;
    state_ = LinkState::Length;
}

void LinkReceiver::BeginNotice() {
    receiveCount_ = 0;
    remaining_ = 0;
    frameKind_ = LINK_ESC;
    checksum_ = LINK_ESC;
    state_ = LinkState::Code;
}

// A frame that declares no data bytes goes straight to its checksum instead
// of counting `remaining` below zero and running on for ever.
void LinkReceiver::EnterData() {
    state_ = remaining_ == 0 ? LinkState::Checksum : LinkState::Data;
}

// The longest frame stores 2 + 255 bytes, well inside the buffer; the test
// keeps even a miscounted frame from writing past it.
void LinkReceiver::Store(std::uint8_t byte) {
    if (receiveCount_ < LINK_RECEIVE_BUFFER_SIZE) buffer_[receiveCount_++] = byte;
}

void LinkReceiver::Receive(std::uint8_t byte, LinkOutput& out) {
    switch (state_) {
        case LinkState::Idle:
            if (byte == LINK_ENQ || byte == LINK_DC2) {
                BeginFrame(byte);
            } else if (byte == LINK_ESC) {
                BeginNotice();
            }
            break;

        case LinkState::AwaitReply:
            if (byte == LINK_ENQ || byte == LINK_DC2) {
                // A unit message interrupting the wait. Its checksum is summed
                // from its own lead byte, so that a sound ENQ frame is answered
                // with ACK here just as in Idle; the frame kind is DC2 either way.
                BeginFrame(byte);
                frameKind_ = LINK_DC2;
            } else if (byte == LINK_ACK) {
                state_ = LinkState::Idle;
            } else if (byte == LINK_DC4) {
                // The reply to the pending long command: the frame kind stays
                // the command's code. Its data start at the buffer's beginning,
                // whatever an earlier frame left there.
                checksum_ = LINK_DC4;
                receiveCount_ = 0;
                state_ = LinkState::Length;
            } else if (byte == LINK_ESC) {
                BeginNotice();
            }
            // NAK and everything else: the link keeps waiting, nothing is resent.
            break;

        case LinkState::Length:
            remaining_ = byte;
            AddToChecksum(byte);
            if (frameKind_ == LINK_ENQ || frameKind_ == LINK_DC2) {
                state_ = LinkState::Code;
            } else if (frameKind_ == CMD_CLOCK || frameKind_ == CMD_NEXT_CALL) {
                EnterData();
            } else if (frameKind_ == MSG_CALLER_ID) {
                Store(byte);  // the message length is part of the caller-ID message
                EnterData();
            } else {
                state_ = LinkState::Idle;  // a reply to dial or hang-up carries nothing used
            }
            break;

        case LinkState::Code:
            messageCode_ = byte;
            if (frameKind_ == LINK_ESC) {
                state_ = LinkState::Idle;
                HandleUnitCode(out);  // may choose AwaitData
                Reply(true, out);     // a notice is acknowledged whatever its code
            } else {
                // The length byte counts the code, but a message frame carries
                // at least one data byte; a length of 0 is read like 1.
                remaining_ = remaining_ >= 2 ? remaining_ - 1 : 1;
                receiveCount_ = 0;
                AddToChecksum(byte);
                state_ = LinkState::Data;
            }
            break;

        case LinkState::Data:
            --remaining_;
            Store(byte);
            AddToChecksum(byte);
            if (remaining_ == 0) state_ = LinkState::Checksum;
            break;

        case LinkState::Checksum: {
            AddToChecksum(byte);
            checksumError_ = checksum_ != 0;
            state_ = LinkState::Idle;
            const int result = ActOnFrame(out);  // acted on even with a checksum error
            Reply(!checksumError_ && result == 0, out);
            break;
        }

        case LinkState::AwaitData:
            if (byte == LINK_DC2) break;
            if (byte == LINK_ESC) {
                out.SendReply(LINK_NAK);
                state_ = LinkState::Idle;
                break;
            }
            checksum_ = byte;
            if (frameKind_ != CMD_NEXT_CALL) Store(byte);  // the caller-ID message type
            state_ = LinkState::Length;
            break;

        case LinkState::DecodePending: {
            // The byte after the caller-ID message only triggers the decoding;
            // the reply repeats the verdict on that message's checksum.
            state_ = LinkState::Idle;
            const int result = DecodeAndReport(RECORD_KIND_LIVE, out);
            Reply(!checksumError_ && result == 0, out);
            break;
        }
    }
}

int LinkReceiver::ActOnFrame(LinkOutput& out) {
    switch (frameKind_) {
        case LINK_ENQ:
        case LINK_DC2: {
            const int result = HandleUnitCode(out);
            state_ = LinkState::Idle;  // caller-ID data is only collected after a notice
            return result;
        }
        case CMD_CLOCK:
            return ReportCounters(out);
        case CMD_NEXT_CALL:
            return DecodeAndReport(RECORD_KIND_STORED, out);
        case MSG_CALLER_ID:
            state_ = LinkState::DecodePending;
            return 0;
        default:
            return 0;
    }
}

int LinkReceiver::HandleUnitCode(LinkOutput& out) {
    switch (messageCode_) {
        case MSG_STATUS:
            return ReportStatus(out);
        case MSG_CALLER_ID:
            state_ = LinkState::AwaitData;
            frameKind_ = MSG_CALLER_ID;
            receiveCount_ = 0;
            return 0;
        default:
            return LINK_BAD_MESSAGE;
    }
}

// The status word and the digit come only from bytes that were received: a
// short payload contributes the bits of the bytes it has and no digit, and a
// notice (no payload) reports nothing. At most 8 payload bytes are looked at.
int LinkReceiver::ReportStatus(LinkOutput& out) const {
    const std::size_t available = std::min(receiveCount_, LINK_STATUS_AREA);
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(available, 4); ++i) {
        word |= std::uint32_t{buffer_[i]} << (8 * i);
    }
    int result = 0;
    for (std::int32_t bit = 0; bit <= 28; ++bit) {
        if ((word >> bit) & 1U) result = out.PostEvent(bit + 1, nullptr, 0);
    }
    if (available > 4 && buffer_[4] != NO_DIGIT) {
        const std::uint8_t code = buffer_[4];
        const std::uint8_t character = code == 0    ? std::uint8_t{'D'}
                                       : code == 10 ? std::uint8_t{'0'}
                                                    : static_cast<std::uint8_t>(code + 0x30);
        result = out.PostEvent(DEVICE_EVENT_DIGIT, &character, 1);
    }
    return result;
}

// A clock reply too short to hold the counts posts nothing and is answered
// with NAK: counts are never made up from bytes that did not arrive.
int LinkReceiver::ReportCounters(LinkOutput& out) const {
    if (receiveCount_ < COUNTS_OFFSET + COUNTS_LENGTH) return LINK_BAD_MESSAGE;
    return out.PostEvent(DEVICE_EVENT_COUNTS, buffer_ + COUNTS_OFFSET, COUNTS_LENGTH);
}

int LinkReceiver::DecodeAndReport(std::int32_t kind, LinkOutput& out) const {
    CallRecord record;
    DecodeCallerId(buffer_, receiveCount_, record);
    record.SetKind(kind);
    return out.PostEvent(DEVICE_EVENT_CALL, record.bytes, sizeof record.bytes);
}
