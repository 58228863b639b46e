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

bool LinkReceiver::BeginCommand(std::uint8_t code, std::int64_t nowMs) {
    if (state_ != LinkState::Idle) return false;
    frameKind_ = code;
    if (code == CMD_NEXT_CALL || code == MSG_CALLER_ID) {
        state_ = LinkState::AwaitData;
        receiveCount_ = 0;
    } else {
        state_ = LinkState::AwaitReply;
    }
    resumeStoredCall_ = false;
    // The clock command is answered with its data and a stored call with its
    // record; the rest with ACK or NAK, which the host is told.
    answeredByAck_ = state_ == LinkState::AwaitReply && code != CMD_CLOCK;
    if (answeredByAck_) {
        unansweredCommand_ = code;
    } else {
        unansweredCommand_.reset();
    }
    lastByteMs_ = nowMs;  // the wait for the answer starts now
    return true;
}

void LinkReceiver::AbandonCommand() {
    if (state_ == LinkState::AwaitReply || state_ == LinkState::AwaitData) state_ = LinkState::Idle;
    unansweredCommand_.reset();
}

void LinkReceiver::Answer(CommandAnswer answer, LinkOutput& out) {
    if (!unansweredCommand_) return;
    const std::uint8_t code = *unansweredCommand_;
    unansweredCommand_.reset();
    out.CommandAnswered(code, answer);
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

// The lead byte of a stored call is not stored; the record is its data bytes.
void LinkReceiver::BeginStoredCall(std::uint8_t lead) {
    receiveCount_ = 0;
    frameKind_ = CMD_NEXT_CALL;
    checksum_ = lead;
    resumeStoredCall_ = false;
    state_ = LinkState::Length;
}

void LinkReceiver::FinishFrame() {
    if (resumeStoredCall_) {
        resumeStoredCall_ = false;
        frameKind_ = CMD_NEXT_CALL;
        receiveCount_ = 0;
        state_ = LinkState::AwaitData;
    } else {
        state_ = LinkState::Idle;
    }
}

// A frame has begun and not ended: its bytes are due back to back. The wait
// for the caller-ID data after its notice counts too, as the unit sends it
// straight after the PC's reply.
bool LinkReceiver::InsideFrame() const {
    switch (state_) {
        case LinkState::Length:
        case LinkState::Code:
        case LinkState::Data:
        case LinkState::Checksum:
        case LinkState::DecodePending:
            return true;
        case LinkState::AwaitData:
            return frameKind_ == MSG_CALLER_ID;
        default:
            return false;
    }
}

bool LinkReceiver::AwaitingCommand() const {
    return state_ == LinkState::AwaitReply || (state_ == LinkState::AwaitData && frameKind_ == CMD_NEXT_CALL);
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

std::optional<std::int64_t> LinkReceiver::NextDeadline() const {
    if (!lastByteMs_) return std::nullopt;
    if (InsideFrame()) return *lastByteMs_ + kFrameSilenceMs;
    if (AwaitingCommand()) {
        // Only the commands answered with ACK or NAK have the short wait.
        return *lastByteMs_ + (answeredByAck_ ? kCommandWaitMs : kDataReplyWaitMs);
    }
    return std::nullopt;
}

std::optional<std::int64_t> LinkReceiver::Elapse(std::int64_t nowMs, LinkOutput& out) {
    const std::optional<std::int64_t> due = NextDeadline();
    if (!due || nowMs < *due) return due;
    if (state_ == LinkState::DecodePending) {
        // The caller-ID message is complete; only the byte that triggers its
        // decoding is missing. The call is raised all the same; no reply is
        // owed, as the unit sent nothing more.
        (void)DecodeAndReport(RECORD_KIND_LIVE, out);
        FinishFrame();
    } else if (InsideFrame()) {
        // Back to Idle, or to the stored call a notice came in front of. A
        // stored call cut short is not waited for again.
        ++droppedFrames_;
        FinishFrame();
    } else {
        // A command the unit never answered. A stored call may still come.
        constexpr std::uint32_t kMostOwed = 8;
        if (state_ == LinkState::AwaitData && owedStoredCalls_ < kMostOwed) ++owedStoredCalls_;
        state_ = LinkState::Idle;
        Answer(CommandAnswer::Unanswered, out);
    }
    lastByteMs_ = nowMs;
    return NextDeadline();
}

void LinkReceiver::Receive(const std::uint8_t* bytes, std::size_t count, std::int64_t nowMs, LinkOutput& out) {
    (void)Elapse(nowMs, out);
    for (std::size_t i = 0; i < count; ++i) Receive(bytes[i], out);
    if (count > 0) lastByteMs_ = nowMs;
}

void LinkReceiver::Receive(std::uint8_t byte, LinkOutput& out) {
    switch (state_) {
        case LinkState::Idle:
            if (byte == LINK_ENQ || byte == LINK_DC2) {
                BeginFrame(byte);
            } else if (byte == LINK_ESC) {
                BeginNotice();
            } else if (byte == LINK_DC4 && owedStoredCalls_ > 0) {
                // The late answer to a stored-call request whose wait ran out.
                --owedStoredCalls_;
                BeginStoredCall(byte);
            }
            break;

        case LinkState::AwaitReply:
            if (byte == LINK_ENQ || byte == LINK_DC2) {
                // A unit message interrupting the wait. Its checksum is summed
                // from its own lead byte, so that a sound ENQ frame is answered
                // with ACK here just as in Idle; the frame kind is DC2 either way.
                BeginFrame(byte);
                frameKind_ = LINK_DC2;
                Answer(CommandAnswer::Unanswered, out);
            } else if (byte == LINK_ACK) {
                state_ = LinkState::Idle;
                Answer(CommandAnswer::Acknowledged, out);
            } else if (byte == LINK_DC4) {
                // The reply to the pending long command: the frame kind stays
                // the command's code. Its data start at the buffer's beginning,
                // whatever an earlier frame left there.
                checksum_ = LINK_DC4;
                receiveCount_ = 0;
                state_ = LinkState::Length;
                Answer(CommandAnswer::Acknowledged, out);
            } else if (byte == LINK_ESC) {
                BeginNotice();
                Answer(CommandAnswer::Unanswered, out);
            } else if (byte == LINK_NAK) {
                // The host hears of the refusal at once; the link keeps
                // waiting (the unit may still acknowledge) until the wait ends.
                Answer(CommandAnswer::Refused, out);
            }
            // Everything else: the link keeps waiting, nothing is resent.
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
                // A caller-ID notice chooses its own wait, keeping any stored
                // call it came in front of.
                if (byte != MSG_CALLER_ID) FinishFrame();
                HandleUnitCode(out);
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
            const int result = ActOnFrame(out);  // acted on even with a checksum error; ends the frame
            Reply(!checksumError_ && result == 0, out);
            break;
        }

        case LinkState::AwaitData:
            if (byte == LINK_DC2) break;
            if (byte == LINK_ESC) {
                // A notice between frames is taken in any state. One that
                // comes before the stored call asked for is dealt with first;
                // one that replaces an announcement whose data never came
                // tells the unit so.
                if (frameKind_ == CMD_NEXT_CALL) {
                    resumeStoredCall_ = true;
                } else {
                    out.SendReply(LINK_NAK);
                }
                BeginNotice();
                break;
            }
            if (frameKind_ == CMD_NEXT_CALL) {
                BeginStoredCall(byte);
                break;
            }
            // Only a call set-up message follows a caller-ID notice; any
            // other byte is noise, never the start of a call.
            if (byte != CID_MSG_CALL_SETUP) break;
            checksum_ = byte;
            Store(byte);  // the caller-ID message type
            state_ = LinkState::Length;
            break;

        case LinkState::DecodePending: {
            // The byte after the caller-ID message only triggers the decoding;
            // the reply repeats the verdict on that message's checksum.
            const int result = DecodeAndReport(RECORD_KIND_LIVE, out);
            FinishFrame();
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
            FinishFrame();  // caller-ID data is only collected after a notice
            return result;
        }
        case CMD_CLOCK: {
            const int result = ReportCounters(out);
            FinishFrame();
            return result;
        }
        case CMD_NEXT_CALL: {
            const int result = DecodeAndReport(RECORD_KIND_STORED, out);
            FinishFrame();
            return result;
        }
        case MSG_CALLER_ID:
            state_ = LinkState::DecodePending;
            return 0;
        default:
            FinishFrame();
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
