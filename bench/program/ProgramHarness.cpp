// program_harness: the program's own windows, in-process and offscreen, for
// measuring it from inside.
//
//   program_harness latency [--calls N] [--calls-log FILE] [--phonebook FILE]
//       A program folder is made in a temporary place (the control library,
//       its registration and the pictures copied from the build's program
//       folder, calls.log and phonebook.log copied from the given files).
//       Its port is COMn, a link beside this executable to a pseudo-terminal
//       that this process holds, where the unit emulator's engine plays N
//       incoming calls of a number in the phone book, one after the other.
//       For each call it times, from the moment the unit's last byte went to
//       the pseudo-terminal: the row in the live grid (the view's model
//       signals), the start of the calls.log save (its temporary file
//       created), the save's end (renamed over calls.log) and the end of the
//       handler (control back in the event loop). Then it times the call-log
//       save alone, N times, on the table as it stands. Prints median, 99th
//       percentile and maximum of each, in milliseconds.
//
//   program_harness startup FOLDER
//       Builds the windows over FOLDER as the program does, shows the main
//       window and, once it has been painted, prints the time since the
//       process started (the kernel's start time, 10 ms steps) and since
//       main() began, and ends at once without saving anything.
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTableView>
#include <QTimer>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/calllog/CallLogWindow.h"
#include "app/main/window/MainWindow.h"
#include "app/main/window/ProgramWindows.h"
#include "app/tavilib/ProgramFolder.h"
#include "bench/program/SaveWatch.h"
#include "bench/program/Summary.h"
#include "tests/support/PhoneBookFile.h"
#include "tests/support/UnitOnPty.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const Clock::time_point gMainEntered = Clock::now();

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Runs the event loop until done() or the time is up.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() >= deadline) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
    }
    return true;
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string line;
    std::getline(in, line);
    // The three averages, without the run queue and the last process id.
    std::size_t end = 0;
    for (int i = 0; i < 3 && end != std::string::npos; ++i) end = line.find(' ', end + (i > 0 ? 1 : 0));
    return line.substr(0, end);
}

// A program folder in a temporary place; removed at the end.
class HarnessFolder {
public:
    HarnessFolder() {
        std::string pattern = (fs::temp_directory_path() / "program-harness.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        path_ = pattern + "/";
        for (const char* name : {"libtavi.so", "automation.reg", "offhook.bmp", "onhook.bmp"})
            fs::copy_file(std::string(BR_PROGRAM_DIR) + "/" + name, path_ + name);
    }
    ~HarnessFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    HarnessFolder(const HarnessFolder&) = delete;
    HarnessFolder& operator=(const HarnessFolder&) = delete;

    const std::string& Path() const { return path_; }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ + name, std::ios::binary) << text;
    }

private:
    std::string path_;
};

// The COMn entry beside the running executable, which is where the control
// looks for it; removed at the end.
class PortLink {
public:
    PortLink(int number, const std::string& target)
        : path_(tavilib::ProgramFolder() + "COM" + std::to_string(number)) {
        std::error_code ignored;
        fs::remove(path_, ignored);
        fs::create_symlink(target, path_);
    }
    ~PortLink() {
        std::error_code ignored;
        fs::remove(path_, ignored);
    }
    PortLink(const PortLink&) = delete;
    PortLink& operator=(const PortLink&) = delete;

private:
    std::string path_;
};

struct LatencyOptions {
    int calls = 300;
    std::string callsLog;
    std::string phoneBook;
    std::string integrations;  // an integrations.ini to run with (notifications, MQTT)
};

const char* const kRingingNumber = "01632960333";
// A phone book that names the ringing number.
const testsupport::PhoneBookFile kSmallPhoneBook{.entries = {{"Ann Example", kRingingNumber, "Acme Ltd"}}};

// The page server (when enabled) on a free port, not the program's 8079.
PageServer::Options AnyFreePort() {
    PageServer::Options options;
    options.port = 0;
    return options;
}

// The moments the main window's grid and event loop show, for one call.
struct GridMoments {
    std::optional<Clock::time_point> first, last, handlerDone;
};

int RunLatency(const LatencyOptions& options) {
    HarnessFolder folder;
    if (!options.callsLog.empty()) fs::copy_file(options.callsLog, folder.Path() + "calls.log");
    if (!options.phoneBook.empty()) {
        fs::copy_file(options.phoneBook, folder.Path() + "phonebook.log");
    } else {
        testsupport::WritePhoneBook(folder.Path() + "phonebook.log", kSmallPhoneBook);
    }
    if (!options.integrations.empty()) fs::copy_file(options.integrations, folder.Path() + "integrations.ini");
    testsupport::UnitOnPty unit({.localTime = {6, 15, 10, 30}});
    // A port number of this process alone, so that harnesses running side
    // by side do not take each other's link.
    const int port = 100000 + static_cast<int>(::getpid() % 800000);
    PortLink link(port, unit.SlavePath());
    folder.Write("callerid.ini", "[Comport]\r\nPort=" + std::to_string(port) + "\r\n");

    int argc = 1;
    char name[] = "program_harness";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ProgramData data(folder.Path(), WorkArea{1024, 768}, AnyFreePort());
    ProgramParts parts(data);
    TForm1 form1(data, parts);
    const ProgramWindows windows = CreateProgramWindows(form1);
    form1.show();
    if (!PumpUntil([&] { return unit.LogCount("ack to clock reply") > 0; }, std::chrono::seconds(20))) {
        std::fprintf(stderr, "program_harness: the program did not connect to the unit\n");
        return 1;
    }

    GridMoments moments;
    const QAbstractItemModel* model = form1.SortGrid1->model();
    auto changed = [&] {
        const Clock::time_point now = Clock::now();
        if (!moments.first) {
            moments.first = now;
            // Runs once the handler has returned to the event loop.
            QTimer::singleShot(0, &form1, [&] { moments.handlerDone = Clock::now(); });
        }
        moments.last = now;
    };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &form1, changed);
    QObject::connect(model, &QAbstractItemModel::dataChanged, &form1, changed);

    SaveWatch saves(folder.Path(), "calls.log");
    std::vector<double> toGrid, toSaveBegun, saveItself, toSaved, toHandlerDone, saveToHandlerDone;
    int seenAtOnce = 0;
    const std::string loadBefore = LoadAverage();
    const std::string ring = std::string("ring ") + kRingingNumber + " ANN EXAMPLE";
    for (int i = 0; i < options.calls; ++i) {
        moments = {};
        const std::size_t savesBefore = saves.Saves();
        unit.Command(ring);
        const bool arrived = PumpUntil(
            [&] { return saves.Saves() > savesBefore && moments.handlerDone.has_value() && unit.Idle(); },
            std::chrono::seconds(20));
        if (!arrived) {
            std::fprintf(stderr, "program_harness: call %d did not arrive in time\n", i + 1);
            return 1;
        }
        const Clock::time_point lastByte = unit.LastFrame();
        const SaveWatch::Save save = saves.At(savesBefore);
        toGrid.push_back(Ms(*moments.last - lastByte));
        toSaveBegun.push_back(Ms(save.begun - lastByte));
        saveItself.push_back(Ms(save.done - save.begun));
        toSaved.push_back(Ms(save.done - lastByte));
        toHandlerDone.push_back(Ms(*moments.handlerDone - lastByte));
        saveToHandlerDone.push_back(Ms(*moments.handlerDone - save.begun));
        if (save.begun == save.done) ++seenAtOnce;
    }
    const std::string loadAfter = LoadAverage();

    // The save alone, called directly on the table as it now stands.
    std::vector<double> directSave;
    for (int i = 0; i < options.calls; ++i) {
        const Clock::time_point begun = Clock::now();
        if (const auto notice = windows.callLog->SaveCallLog()) {
            std::fprintf(stderr, "program_harness: %s\n", notice->c_str());
            return 1;
        }
        directSave.push_back(Ms(Clock::now() - begun));
    }

    struct stat logStat {};
    ::stat((folder.Path() + "calls.log").c_str(), &logStat);
    std::printf("calls: %d; calls.log at the end: %zu rows, %lld bytes; load average before %s, after %s\n",
                options.calls, windows.callLog->Table().RowCount(), static_cast<long long>(logStat.st_size),
                loadBefore.c_str(), loadAfter.c_str());
    std::printf("%-52s %9s %9s %9s\n", "from the unit's last byte (ms)", "median", "p99", "max");
    PrintSummary("row complete in the live grid", toGrid);
    PrintSummary("calls.log save begins: all but the save", toSaveBegun);
    PrintSummary("calls.log saved (renamed into place)", toSaved);
    PrintSummary("handler done (back in the event loop)", toHandlerDone);
    std::printf("%-52s %9s %9s %9s\n", "the save itself (ms)", "median", "p99", "max");
    PrintSummary("in each call: temporary file created -> renamed", saveItself);
    PrintSummary("in each call: created -> handler done", saveToHandlerDone);
    PrintSummary("SaveCallLog called directly, same table", directSave);
    if (seenAtOnce > 0)
        std::printf("(in %d calls the watch saw the creation and the rename at once: save time 0 there)\n", seenAtOnce);
    (void)form1.CloseForShutdown();
    return 0;
}

// The process's start, from the kernel's start time in clock ticks since
// boot, on the boot-time clock.
double MsSinceProcessStart() {
    std::ifstream in("/proc/self/stat");
    std::string stat;
    std::getline(in, stat);
    // Field 22; the command name (field 2) may hold spaces, so count from
    // the closing parenthesis.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long startTicks = 0;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) startTicks = std::stoull(field);
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    return nowMs - static_cast<double>(startTicks) * 1e3 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Notes the first paint of any widget of the main window.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window) : window_(window) {}
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window_) {
            seen_ = true;
            // After the paint pass that this event belongs to.
            QTimer::singleShot(0, this, [this] { painted = true; });
        }
        return false;
    }

private:
    QWidget* window_;
    bool seen_ = false;
};

int RunStartup(std::string folder, int argc, char** argv) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    QApplication app(argc, argv);
    ProgramData data(folder, WorkArea{1024, 768}, AnyFreePort());
    ProgramParts parts(data);
    TForm1 form1(data, parts);
    CreateProgramWindows(form1);
    FirstPaint watcher(&form1);
    app.installEventFilter(&watcher);
    form1.show();
    const double shownInMain = Ms(Clock::now() - gMainEntered);
    if (!PumpUntil([&] { return watcher.painted; }, std::chrono::seconds(60))) {
        std::fprintf(stderr, "program_harness: the main window was not painted\n");
        std::_Exit(1);
    }
    const double sinceStart = MsSinceProcessStart();
    const double paintedInMain = Ms(Clock::now() - gMainEntered);
    std::printf("shown_ms_since_main %.1f\npainted_ms_since_main %.1f\npainted_ms_since_process_start %.0f\n",
                shownInMain, paintedInMain, sinceStart);
    std::fflush(stdout);
    // Nothing is saved: the files stay as they were for the next run.
    std::_Exit(0);
}

// CPU time of the whole process (every thread) in milliseconds.
double ProcessCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The program's windows as main() builds them, then `seconds` of the event
// loop with the main window shown, and as many with it hidden (in the tray)
// and minimised: the CPU the process used in each, as a share of one core.
// With `device` (the terminal of a unit emulator running as a process of its
// own, so that its work is not counted) the program is connected to it.
int RunIdle(std::string folder, int seconds, const std::string& device, int argc, char** argv) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    std::optional<PortLink> link;
    if (!device.empty()) {
        const int port = 100000 + static_cast<int>(::getpid() % 800000);
        link.emplace(port, device);
        std::ofstream(folder + "callerid.ini") << "[Comport]\r\nPort=" << port << "\r\n";
    }
    QApplication app(argc, argv);
    ProgramData data(folder, WorkArea{1024, 768}, AnyFreePort());
    ProgramParts parts(data);
    TForm1 form1(data, parts);
    CreateProgramWindows(form1);
    form1.show();
    // The event loop left to itself, as the program runs it (no polling).
    const auto run = [](int milliseconds) {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    };
    run(3000);  // start-up settles
    const auto idle = [&](const char* label) {
        const double before = ProcessCpuMs();
        run(seconds * 1000);
        const double used = ProcessCpuMs() - before;
        std::printf("idle_cpu_percent_%s %.3f\n", label, 100.0 * used / (seconds * 1000.0));
        std::fflush(stdout);
    };
    idle("shown");
    form1.hide();
    idle("hidden");
    form1.show();
    form1.showMinimized();
    idle("minimised");
    std::_Exit(0);
}

void Usage() {
    std::fprintf(stderr,
                 "usage: program_harness latency [--calls N] [--calls-log FILE] [--phonebook FILE] [--integrations FILE]\n"
                 "       program_harness startup FOLDER\n"
                 "       program_harness idle FOLDER SECONDS [UNIT_TERMINAL]\n");
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 2 && args[0] == "startup") return RunStartup(args[1], argc, argv);
        if ((args.size() == 3 || args.size() == 4) && args[0] == "idle")
            return RunIdle(args[1], std::stoi(args[2]), args.size() == 4 ? args[3] : std::string(), argc, argv);
        if (!args.empty() && args[0] == "latency") {
            LatencyOptions options;
            for (std::size_t i = 1; i + 1 < args.size(); i += 2) {
                if (args[i] == "--calls") {
                    options.calls = std::max(1, std::stoi(args[i + 1]));
                } else if (args[i] == "--calls-log") {
                    options.callsLog = args[i + 1];
                } else if (args[i] == "--phonebook") {
                    options.phoneBook = args[i + 1];
                } else if (args[i] == "--integrations") {
                    options.integrations = args[i + 1];
                } else {
                    Usage();
                    return 2;
                }
            }
            if (args.size() % 2 == 0) {
                Usage();
                return 2;
            }
            return RunLatency(options);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "program_harness: %s\n", e.what());
        return 1;
    }
    Usage();
    return 2;
}
