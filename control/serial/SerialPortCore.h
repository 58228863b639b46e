#pragma once
// The state a SerialPort shares with its reader and writer threads, in the
// parts each of them uses, every lock inside the part it guards:
//   OwnerGate       the way to the owner (any thread)
//   PortLife        open, closing, which threads run (all three wait on it)
//   PortDevice      the device (the owner's thread, and whoever closes)
//   WriteQueue      the requests for the writer (owner and reader add)
//   ThreadSettings  the values the threads read (the owner publishes)
// The reader's own view of the line lives in the reader.
//
// The SerialPort and each running thread hold a shared_ptr to it, so a thread
// that does not end in time can be left to finish on its own without touching
// freed memory; whichever lets go last closes the descriptors that are still
// open. The owner is reached only through the gate, which the SerialPort's
// destructor shuts, so nothing calls an owner that is gone.

#include <chrono>
#include <cstdint>
#include <memory>

#include "control/serial/LineSettings.h"
#include "control/serial/OwnerGate.h"
#include "control/serial/PortDevice.h"
#include "control/serial/PortLife.h"
#include "control/serial/SerialPlatform.h"
#include "control/serial/SerialPort.h"
#include "control/serial/SerialReports.h"
#include "control/serial/ThreadDepartures.h"
#include "control/serial/ThreadSettings.h"
#include "control/serial/WriteQueue.h"

class PortHandler;

class SerialPortCore : public std::enable_shared_from_this<SerialPortCore> {
    OwnerGate gate_;  // first: the parts below report through it

public:
    SerialPortCore(PortHandler* owner, SerialPlatform& platform);
    ~SerialPortCore();

    SerialPortCore(const SerialPortCore&) = delete;
    SerialPortCore& operator=(const SerialPortCore&) = delete;

    // --- the owner ---------------------------------------------------------
    // Passes the report's fixed text and osError (the failing call's errno,
    // 0 when no call failed) to the owner's OnPortError under the report lock.
    void Report(SerialReport report, int osError = 0);
    // Hands a chunk to the owner's OnPortData; no lock of the port is held.
    void Deliver(const std::uint8_t* bytes, std::uint32_t count);
    // No owner call starts after this; waits (bounded) for those under way.
    void ShutOwner();

    // --- opening and closing (the owner's thread) ------------------------------
    int Open(const char* deviceName, const LineSettings& settings, const CommTimeouts& timeouts);
    int Close();  // 0, or 48 when not open
    int ApplySettings(const LineSettings& settings, const CommTimeouts& timeouts);
    // Raises the stop signal and wakes every thread waiting on the port.
    void RaiseStop();
    // A fatal problem: report it, close the port (without waiting for the
    // calling thread) and let the calling thread end. The process goes on.
    void Fatal(PortThread who, SerialReport report, int osError = 0);
    // Counts the threads that still hold this state; see ThreadDepartures.
    std::shared_ptr<ThreadDepartures> Departures() const { return departures_; }

    // --- the write queue ---------------------------------------------------
    // What a request that finds the store full does: report it (QueueFull),
    // or go unqueued without a word (a reply in a flood).
    enum class FullQueue { Report, DropQuietly };
    int Queue(std::int32_t kind, const std::uint8_t* data, std::int32_t length,
              std::uint8_t byte, FullQueue whenFull = FullQueue::Report);

    // --- the threads -----------------------------------------------------------
    // Set by the owner's thread before any thread starts.
    int StopSignal() const { return stopSignal_; }

    SerialPlatform& platform;
    const SerialTimings timings;
    PortLife life;
    PortDevice device;
    WriteQueue queue;
    ThreadSettings threadSettings;

private:
    // Thread bodies (ReaderThread.cpp, WriterThread.cpp).
    static void ReaderMain(SerialPortCore& core);
    static void WriterMain(SerialPortCore& core);
    bool StartThread(void (*body)(SerialPortCore&));
    void CloseSequence(PortThread who);

    int stopSignal_ = -1;
    std::shared_ptr<ThreadDepartures> departures_ = std::make_shared<ThreadDepartures>();
};
