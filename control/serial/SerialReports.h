#pragma once
// Every problem the serial layer reports, with the fixed text the owner is
// handed and the POSIX call (or calls) the text stands for here.
//
// The texts keep their Win32 names byte for byte: the device link passes
// them on unchanged and whoever reads them knows them by those names. What
// the system said travels beside the text as the failing call's errno (see
// PortHandler::OnPortError); a report whose cause is no failing system call
// carries 0.
//
// Texts of the Win32 layer that this realisation never reports, and why:
//   "SetCommTimeouts"                    the time-outs are values the reader
//                                        and writer apply themselves
//   "SetCommMask"                        the event mask is a value the reader
//                                        reads; nothing is set in the driver
//   "WaitCommEvent"                      no separate line-event wait: the
//                                        reader's poll covers it
//   "CreateEvent (Reader Event)",
//   "CreateEvent (Status Event)",
//   "CreateEvent (overlapped write hEvent)"  reads and writes wait in poll on
//                                        the device itself
//   "WaitForMultipleObjects"             the close waits on a condition
//                                        variable, which cannot fail
//   "NULL Buffer in OutputABuffer\n\r"   debugger output, not a report; the
//                                        reader never has an empty chunk

#include <cstddef>
#include <cstdint>
#include <iterator>

enum class SerialReport : std::uint8_t {
    StopSignal,
    OpenDevice,
    SaveAttributes,
    ReadAttributes,
    WriteAttributes,
    RaiseDtr,
    DropRts,
    StartReader,
    StartWriter,
    ReadChunk,
    ReadRest,
    ReaderWait,
    ModemLines,
    LineStatus,
    RequestStore,
    RequestSignal,
    WriterWait,
    BadRequest,
    GiveBackRequest,
    WriteChunk,
    WriteWait,
    ShortWrite,
    WriteRest,
    QueueFull,
    WakeWriter,
    CloseTimedOut,
    DropDtr,
    RestoreAttributes,
    Purge,
};

struct SerialReportEntry {
    SerialReport report;
    const char* text;        // handed to the owner, exactly as written here
    const char* posixCalls;  // what fails for it in this realisation
};

inline constexpr SerialReportEntry kSerialReports[] = {
    {SerialReport::StopSignal, "CreateEvent (Thread exit event)", "eventfd (the stop signal)"},
    {SerialReport::OpenDevice, "CreateFile returned invalid handle",
     "open(O_RDWR | O_NOCTTY | O_NONBLOCK), ioctl(TIOCEXCL), flock(LOCK_EX | LOCK_NB); or no device for the name, or the "
     "device still held by the threads of an earlier close (errno 0)"},
    {SerialReport::SaveAttributes, "GetCommTimeouts", "tcgetattr (the settings to restore at close)"},
    {SerialReport::ReadAttributes, "GetCommState", "tcgetattr"},
    {SerialReport::WriteAttributes, "SetCommState",
     "tcsetattr(TCSANOW); or settings termios has no value for, or that the driver did not take "
     "(tcgetattr read back; errno 0)"},
    {SerialReport::RaiseDtr, "EscapeCommFunction (SETDTR)", "ioctl(TIOCMBIS, TIOCM_DTR)"},
    {SerialReport::DropRts, "EscapeCommFunction (CLRRTS)", "ioctl(TIOCMBIC, TIOCM_RTS)"},
    {SerialReport::StartReader, "CreateThread(Reader/Status)", "pthread_create (std::thread)"},
    {SerialReport::StartWriter, "Cannot CreateThread (Writer)", "pthread_create (std::thread)"},
    {SerialReport::ReadChunk, "ReadFile in ReaderAndStatusProc",
     "read, the first of a chunk; or end of file, the line hung up (errno 0)"},
    {SerialReport::ReadRest, "GetOverlappedResult (in Reader)",
     "read, the rest of a chunk; or end of file (errno 0)"},
    {SerialReport::ReaderWait, "WaitForMultipleObjects(Reader & Status handles)", "poll"},
    {SerialReport::ModemLines, "GetCommModemStatus", "ioctl(TIOCMGET)"},
    {SerialReport::LineStatus, "ClearCommError", "ioctl(TIOCGICOUNT), ioctl(TIOCINQ), ioctl(TIOCOUTQ)"},
    {SerialReport::RequestStore, "HeapCreate (write request heap)", "malloc (the store's first pages)"},
    {SerialReport::RequestSignal, "CreateEvent(write request event)", "eventfd (the request signal)"},
    {SerialReport::WriterWait, "WaitForMultipleObjects( writer proc )", "poll"},
    {SerialReport::BadRequest, "Bad write request", "none: a request of an unknown kind (errno 0)"},
    {SerialReport::GiveBackRequest, "HeapFree(write request)",
     "none: a record that is not the store's (errno 0)"},
    {SerialReport::WriteChunk, "WriteFile (in Writer)", "write, the first of a buffer"},
    {SerialReport::WriteWait, "WaitForMultipleObjects (WriterGeneric)", "poll"},
    {SerialReport::ShortWrite, "Error writing data to port (overlapped)",
     "none: the write time limit ran out, or write wrote nothing (errno 0)"},
    {SerialReport::WriteRest, "GetOverlappedResult(in Writer)", "write, after waiting to write more"},
    {SerialReport::QueueFull, "HeapAlloc (writer packet)",
     "malloc (the store's further pages); or the store is full (errno 0)"},
    {SerialReport::WakeWriter, "SetEvent( writer packet )", "write to the request signal's eventfd"},
    {SerialReport::CloseTimedOut, "Error closing port.\r\n",
     "none: the threads did not end in time (errno 0)"},
    {SerialReport::DropDtr, "EscapeCommFunction(CLRDTR)", "ioctl(TIOCMBIC, TIOCM_DTR)"},
    {SerialReport::RestoreAttributes, "SetCommTimeouts (Restoration to original)",
     "tcsetattr(TCSANOW) with the settings saved at open"},
    {SerialReport::Purge, "PurgeComm", "tcflush(TCIOFLUSH)"},
};

namespace serial_reports_detail {
constexpr bool InEnumOrder() {
    for (std::size_t i = 0; i < std::size(kSerialReports); ++i) {
        if (static_cast<std::size_t>(kSerialReports[i].report) != i) return false;
    }
    return true;
}
}  // namespace serial_reports_detail

// The table is looked up by position.
static_assert(serial_reports_detail::InEnumOrder());
static_assert(std::size(kSerialReports) == static_cast<std::size_t>(SerialReport::Purge) + 1);

constexpr const SerialReportEntry& SerialReportInfo(SerialReport report) {
    return kSerialReports[static_cast<std::size_t>(report)];
}

constexpr const char* SerialReportText(SerialReport report) { return SerialReportInfo(report).text; }
