#pragma once
// The state a SerialPort shares with its reader and writer threads.
//
// The SerialPort and each running thread hold a shared_ptr to it, so a thread
// that does not end in time can be left to finish on its own without touching
// freed memory; whichever lets go last closes the descriptors that are still
// open. The owner is reached only through CallOwner, which the SerialPort's
// destructor shuts, so nothing calls an owner that is gone.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include <termios.h>

#include "control/serial/LineSettings.h"
#include "control/serial/SerialPlatform.h"
#include "control/serial/SerialPort.h"
#include "control/serial/SerialReports.h"
#include "control/serial/WriteRequestStore.h"

class PortHandler;

enum class PortThread { Owner, Reader, Writer };

struct SerialPortCore : std::enable_shared_from_this<SerialPortCore> {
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

    // --- opening and closing -----------------------------------------------
    int Open(const char* deviceName);
    int Close();  // on the owner's thread: 0, or 48 when not open
    // Raises the stop signal and wakes every thread waiting on lifeChanged.
    void RaiseStop();
    // A fatal problem: report it, close the port (without waiting for the
    // calling thread) and let the calling thread end. The process goes on.
    void Fatal(PortThread who, SerialReport report, int osError = 0);
    int ApplySettings();
    void SetControlLine(int line, bool raise, SerialReport failure);

    // --- the write queue ---------------------------------------------------
    // What a request that finds the store full does: report it (QueueFull),
    // or go unqueued without a word (a reply in a flood).
    enum class FullQueue { Report, DropQuietly };
    int Queue(std::int32_t kind, const std::uint8_t* data, std::int32_t length,
              std::uint8_t byte, FullQueue whenFull = FullQueue::Report);

    // --- thread bodies (ReaderThread.cpp, WriterThread.cpp) -------------------
    static void ReaderMain(const std::shared_ptr<SerialPortCore>& core);
    static void WriterMain(const std::shared_ptr<SerialPortCore>& core);
    void ThreadEnded(PortThread who);

    SerialPlatform& platform;
    const SerialTimings timings;

    // Owner gate.
    std::mutex ownerMutex;
    std::condition_variable ownerIdle;
    PortHandler* owner;
    int ownerCalls = 0;
    std::mutex reportLock;

    // Settings: written on the owner's thread; those the threads read are
    // published by ApplySettings (and SetEventMask) through atomics.
    LineSettings settings;
    CommTimeouts configuredTimeouts;
    std::atomic<std::uint32_t> readInterval{0};
    std::atomic<std::uint32_t> readTotalMultiplier{0};
    std::atomic<std::uint32_t> readTotalConstant{0};
    std::atomic<std::uint32_t> writeTotalMultiplier{0};
    std::atomic<std::uint32_t> writeTotalConstant{0};
    std::atomic<std::uint32_t> activeEventMask{0};
    std::atomic<bool> dtrHandshake{false};
    std::atomic<std::uint16_t> xonLimit{0};
    std::atomic<std::uint16_t> xoffLimit{0};

    // The device. fd changes only while no thread uses it; deviceMutex keeps
    // the owner's ApplySettings and a thread's close apart.
    std::mutex deviceMutex;
    int fd = -1;
    int stopSignal = -1;
    termios savedAttributes{};
    bool attributesSaved = false;
    std::atomic<bool> hasModemLines{true};
    // Control-line states set by the open, asserted again after every
    // tcsetattr because some drivers reset them.
    bool dtrSet = false;
    bool rtsSet = false;
    bool linesSet = false;

    // Life of the port and its threads, guarded by lifeMutex.
    std::mutex lifeMutex;
    std::condition_variable lifeChanged;
    std::atomic<int> openFlag{0};
    std::atomic<bool> stopping{false};  // the stop signal is raised
    bool closing = false;
    bool readerRunning = false;
    bool writerRunning = false;
    std::atomic<std::int32_t> threadsPending{3};
    // The same bits for the current open only, which OpenPort waits on
    // (ThreadsPending itself is set only at construction).
    std::int32_t startPending = 0;
    void ThreadStarted(std::int32_t bit);
    // The reader's wait for the writer's queue: the owner may answer what it
    // is handed with a reply queued at once, so nothing is delivered before
    // the queue exists. False when the port stops first.
    bool WaitForWriteQueue();

    // The write queue: the writer creates the store, and the request signal
    // on its first start (later opens use it again); every change of the
    // links and the store happens under queueLock. No queue (head null) means
    // the port is not open, or is opening or closing.
    std::mutex queueLock;
    WriteRequestStore store;
    WriteRequest* head = nullptr;
    WriteRequest* tail = nullptr;
    std::atomic<int> requestSignal{-1};

private:
    bool BeginClose();
    void CloseSequence(PortThread who);
    void CloseDevice();
    void WaitForCloseElsewhere();
    template <typename Call>
    void CallOwner(Call call);
};
