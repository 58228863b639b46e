/*
 * A state machine fed one byte at a time: Lead waits for a frame's first byte, ShortCode takes the
 * code after ESC, LongLength the length after DC2, and LongBody counts down the rest. partial_
 * gathers the frame being built and garbage_ the bytes skipped; Emit and FlushGarbage move them
 * into a PcFrame for the sink and leave them empty. lastByte_ feeds Deadline, so a poll loop knows
 * when to call Expire once the line goes quiet.
 */
#include "tools/unitsim/PcFrameReader.h"

namespace unitsim {

void PcFrameReader::Feed(std::span<const std::uint8_t> bytes, SimTime now, const Sink& sink) {
    // A partial frame that went quiet before these bytes is not continued by them.
    Expire(now, sink);
    for (std::uint8_t b : bytes) {
        switch (state_) {
            case State::Lead:
                if (b == ACK || b == NAK || b == ESC || b == DC2) {
                    // Pending garbage goes to the sink before the frame that ends it, keeping
                    // items in arrival order.
                    FlushGarbage(sink);
                    partial_.assign(1, b);
                }
                if (b == ACK) {
                    Emit(PcFrame::Kind::Ack, sink);
                } else if (b == NAK) {
                    Emit(PcFrame::Kind::Nak, sink);
                } else if (b == ESC) {
                    state_ = State::ShortCode;
                } else if (b == DC2) {
                    state_ = State::LongLength;
                } else {
                    garbage_.push_back(b);
                }
                break;
            case State::ShortCode:
                partial_.push_back(b);
                Emit(PcFrame::Kind::ShortCommand, sink);
                break;
            case State::LongLength:
                partial_.push_back(b);
                if (b == 0) {
                    // A long command always carries its code: a length of 0
                    // cannot begin one, so both bytes are noise.
                    garbage_ = std::move(partial_);
                    partial_.clear();
                    state_ = State::Lead;
                } else {
                    // For example a length byte of 3 (N = 2) leaves 4 bytes to come: code, two
                    // data bytes and checksum, for a 6-byte frame.
                    bodyLeft_ = std::size_t{b} + 1;  // code and data, then the checksum
                    state_ = State::LongBody;
                }
                break;
            case State::LongBody:
                partial_.push_back(b);
                if (--bodyLeft_ == 0) Emit(PcFrame::Kind::LongCommand, sink);
                break;
        }
        // Every byte, garbage too, restarts the quiet time.
        lastByte_ = now;
    }
}

void PcFrameReader::Expire(SimTime now, const Sink& sink) {
    const auto deadline = Deadline();
    if (!deadline || now < *deadline) return;
    if (state_ != State::Lead) Emit(PcFrame::Kind::Incomplete, sink);
    FlushGarbage(sink);
}

std::optional<SimTime> PcFrameReader::Deadline() const {
    // Nothing pending means no deadline, so the caller need not wake for the reader.
    if (state_ == State::Lead && garbage_.empty()) return std::nullopt;
    return lastByte_ + kIncompleteFrameTimeout;
}

void PcFrameReader::Emit(PcFrame::Kind kind, const Sink& sink) {
    PcFrame frame;
    frame.kind = kind;
    frame.bytes = std::move(partial_);
    partial_.clear();
    state_ = State::Lead;
    if (kind == PcFrame::Kind::ShortCommand) {
        frame.code = frame.bytes[1];
    } else if (kind == PcFrame::Kind::LongCommand) {
        // DC2, N + 1, code, data..., checksum
        frame.code = frame.bytes[2];
        // Skips DC2, length and code and drops the last byte; with a length byte of 1 the frame is
        // 4 bytes and data is empty.
        frame.data.assign(frame.bytes.begin() + 3, frame.bytes.end() - 1);
        frame.checksumOk = SumsToZero(frame.bytes);
    }
    sink(frame);
}

void PcFrameReader::FlushGarbage(const Sink& sink) {
    if (garbage_.empty()) return;
    PcFrame frame;
    frame.kind = PcFrame::Kind::Garbage;
    frame.bytes = std::move(garbage_);
    garbage_.clear();
    sink(frame);
}

}  // namespace unitsim
