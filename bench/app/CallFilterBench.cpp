// The call-log filter over a large call log: every row tested once, as the
// grid does it each time the user types a character.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/calllog/CallFilter.h"
#include "app/calllog/PreparedNumberForms.h"
#include "bench/app/SampleStores.h"

namespace {

constexpr std::size_t kCalls = 100000;

const CallLogTable& Log() {
    static const CallLogTable log = MakeCallLog(kCalls);
    return log;
}

std::size_t CountFound(const CallLogTable& log, const CallFilter& filter) {
    std::size_t found = 0;
    for (std::size_t row = 1; row < log.RowCount(); ++row) {
        const std::string number(log.CellView(CALL_LOG_NUMBER, row));
        const std::string name(log.CellView(CALL_LOG_NAME, row));
        found += filter.Matches(number, name, log.CellView(CALL_LOG_COMPANY, row)) ? 1 : 0;
    }
    return found;
}

// Arguments: with a country (0 or 1), digits typed (0: a name is typed).
void BM_FilterCallLog(benchmark::State& state) {
    const CallLogTable& log = Log();
    CallFilter filter{NumberForms(state.range(0) != 0 ? "GB" : "")};
    filter.SetText(state.range(1) != 0 ? "01632 96012" : "field");
    CountFound(log, filter);  // the number forms worked out once, as after the first character
    for (auto _ : state) benchmark::DoNotOptimize(CountFound(log, filter));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCalls));
}
BENCHMARK(BM_FilterCallLog)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

// The first digits typed with a country: every number's other forms are
// worked out by the number library.
void BM_FilterCallLogFirstDigits(benchmark::State& state) {
    const CallLogTable& log = Log();
    for (auto _ : state) {
        CallFilter filter{NumberForms("GB")};
        filter.SetText("01632 96012");
        benchmark::DoNotOptimize(CountFound(log, filter));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCalls));
}
BENCHMARK(BM_FilterCallLogFirstDigits)->Unit(benchmark::kMillisecond);

std::vector<std::string> Numbers(const CallLogTable& log) {
    std::vector<std::string> numbers;
    for (std::size_t row = 1; row < log.RowCount(); ++row) numbers.emplace_back(log.CellView(CALL_LOG_NUMBER, row));
    return numbers;
}

// What the call-log window's worker thread does once the country is known:
// every number's other forms worked out ahead.
void BM_PrepareNumberForms(benchmark::State& state) {
    const std::vector<std::string> numbers = Numbers(Log());
    for (auto _ : state) {
        const PreparedNumberForms prepared(NumberForms("GB"), numbers);
        benchmark::DoNotOptimize(prepared.Size());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCalls));
}
BENCHMARK(BM_PrepareNumberForms)->Unit(benchmark::kMillisecond);

// The first digits typed once the worker's forms are in use: what the user
// waits for on the window's thread.
void BM_FilterCallLogFirstDigitsPrepared(benchmark::State& state) {
    const CallLogTable& log = Log();
    const auto prepared = std::make_shared<const PreparedNumberForms>(NumberForms("GB"), Numbers(log));
    for (auto _ : state) {
        CallFilter filter{NumberForms("GB")};
        filter.UsePrepared(prepared);
        filter.SetText("01632 96012");
        benchmark::DoNotOptimize(CountFound(log, filter));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCalls));
}
BENCHMARK(BM_FilterCallLogFirstDigitsPrepared)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
