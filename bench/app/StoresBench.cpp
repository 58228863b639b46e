// Speed of the call log and the phone book at sizes well beyond normal use:
// a 100,000-row call log saved and loaded, a 10,000-entry phone book loaded
// (with its sort) and searched. Each save is set against its floor: the same
// bytes written to a new file, synced, renamed over the old one and the
// folder synced, so that what the program adds to a crash-safe save shows on
// its own; a plain write() of the bytes, with and without an fsync, shows
// the disk's own part.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/calllog/CallLogTable.h"
#include "app/files/FileIo.h"
#include "app/phonebook/PhoneBookTable.h"
#include "bench/app/SampleStores.h"

namespace {

class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "br-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const char* name) const { return (path_ / name).string(); }
    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

constexpr std::size_t kCalls = 100000;
constexpr std::size_t kEntries = 10000;

void BM_CallLogSerialise(benchmark::State& state) {
    const CallLogTable table = MakeCallLog(kCalls);
    for (auto _ : state) benchmark::DoNotOptimize(table.Serialise());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * table.Serialise().size()));
}
BENCHMARK(BM_CallLogSerialise)->Unit(benchmark::kMillisecond);

void BM_PhoneBookSerialise(benchmark::State& state) {
    const PhoneBookTable table = MakePhoneBook(kEntries);
    const PhoneBookLayout layout;
    for (auto _ : state) benchmark::DoNotOptimize(table.Serialise(layout));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * table.Serialise(layout).size()));
}
BENCHMARK(BM_PhoneBookSerialise)->Unit(benchmark::kMillisecond);

void BM_SaveCallLog(benchmark::State& state) {
    BenchFolder folder;
    const std::string path = folder.File("calls.log");
    CallLogTable table = MakeCallLog(kCalls);
    for (auto _ : state) benchmark::DoNotOptimize(table.SaveCallLog(path));
}
BENCHMARK(BM_SaveCallLog)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of a crash-safe save: the same bytes written with one write()
// to a new file beside the target, fsync, rename over the target, fsync of
// the folder. No save of those bytes can do less and stay crash-safe.
void FloorSave(const std::string& folder, const std::string& target, const std::string& bytes) {
    const std::string temp = target + ".floor";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0 ||
        ::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0)
        throw std::runtime_error("floor save failed");
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0) throw std::runtime_error("folder sync failed");
    ::close(dir);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A save as the program makes it, timed against its floor (FloorSave) for
// the same bytes right after it, in the same folder: the ratio of the two
// medians is what the program's save costs over the least a crash-safe save
// of those bytes costs. `save` changes the table as a call would and saves
// it; it returns the path saved. The two alternate, so that both see the
// same disk and the same load from other processes.
template <typename Save>
void SaveAgainstFloor(benchmark::State& state, const BenchFolder& folder, Save save) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> saves, floors;
    const std::string floorPath = folder.File("floor.bytes");
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const std::string saved = save();
        const auto t1 = Clock::now();
        state.PauseTiming();
        const std::string bytes = ReadFileBytes(saved);
        const auto t2 = Clock::now();
        FloorSave(folder.Path(), floorPath, bytes);
        const auto t3 = Clock::now();
        state.ResumeTiming();
        saves.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        floors.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
    }
    state.counters["save_ms"] = Median(saves);
    state.counters["floor_ms"] = Median(floors);
    state.counters["ratio"] = Median(saves) / Median(floors);
}

// One call per save: a row inserted at the top and filled, then the save.
void BM_CallLogSaveAgainstFloor(benchmark::State& state) {
    BenchFolder folder;
    const std::string path = folder.File("calls.log");
    CallLogTable table = MakeCallLog(kCalls);
    (void)table.SaveCallLog(path);
    SaveAgainstFloor(state, folder, [&] {
        table.InsertCallRow();
        table.SetCell(CALL_LOG_DATE, 1, "16/12/2026");
        table.SetCell(CALL_LOG_TIME, 1, "08:15:00");
        table.SetCell(CALL_LOG_CALL, 1, "IN");
        table.SetCell(CALL_LOG_NUMBER, 1, "01632960999");
        (void)table.SaveCallLog(path);
        return path;
    });
}
BENCHMARK(BM_CallLogSaveAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_PhoneBookSaveAgainstFloor(benchmark::State& state) {
    BenchFolder folder;
    const std::string path = folder.File("phonebook.log");
    PhoneBookTable table = MakePhoneBook(kEntries);
    SaveAgainstFloor(state, folder, [&] {
        (void)table.SavePhoneBook(path, PhoneBookLayout{});
        return path;
    });
}
BENCHMARK(BM_PhoneBookSaveAgainstFloor)->Unit(benchmark::kMillisecond)->Iterations(40);

// One write() of the bytes the save writes, into the truncated file;
// with arg 1 followed by an fsync.
void BM_PlainWriteOfTheSameBytes(benchmark::State& state) {
    BenchFolder folder;
    const std::string path = folder.File("calls.log");
    const std::string bytes = MakeCallLog(kCalls).Serialise();
    const bool sync = state.range(0) != 0;
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) state.SkipWithError("write");
        if (sync) ::fsync(fd);
        ::close(fd);
    }
}
BENCHMARK(BM_PlainWriteOfTheSameBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadCallLog(benchmark::State& state) {
    BenchFolder folder;
    const std::string path = folder.File("calls.log");
    (void)MakeCallLog(kCalls).SaveCallLog(path);
    for (auto _ : state) {
        CallLogTable table;
        table.LoadCallLog(path);
        benchmark::DoNotOptimize(table.RowCount());
    }
}
BENCHMARK(BM_LoadCallLog)->Unit(benchmark::kMillisecond);

void BM_InsertCallRow(benchmark::State& state) {
    CallLogTable table = MakeCallLog(kCalls);
    for (auto _ : state) table.InsertCallRow();
}
BENCHMARK(BM_InsertCallRow)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_LoadPhoneBook(benchmark::State& state) {
    BenchFolder folder;
    const std::string path = folder.File("phonebook.log");
    (void)MakePhoneBook(kEntries).SavePhoneBook(path, PhoneBookLayout{});
    for (auto _ : state) {
        PhoneBookTable table;
        PhoneBookLayout layout;
        benchmark::DoNotOptimize(table.LoadPhoneBook(path, &layout, WorkArea{1920, 1040}));
    }
}
BENCHMARK(BM_LoadPhoneBook)->Unit(benchmark::kMillisecond);

void BM_SavePhoneBook(benchmark::State& state) {
    BenchFolder folder;
    const std::string path = folder.File("phonebook.log");
    PhoneBookTable table = MakePhoneBook(kEntries);
    for (auto _ : state) benchmark::DoNotOptimize(table.SavePhoneBook(path, PhoneBookLayout{}));
}
BENCHMARK(BM_SavePhoneBook)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MatchDialledNumber(benchmark::State& state) {
    const PhoneBookTable table = MakePhoneBook(kEntries);
    for (auto _ : state) benchmark::DoNotOptimize(table.MatchDialledNumber("01632555123"));
}
BENCHMARK(BM_MatchDialledNumber)->Unit(benchmark::kMicrosecond);

void BM_FindEntryByNumber(benchmark::State& state) {
    const PhoneBookTable table = MakePhoneBook(kEntries);
    for (auto _ : state) benchmark::DoNotOptimize(table.FindEntryByNumber("01632 555123"));
}
BENCHMARK(BM_FindEntryByNumber)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
