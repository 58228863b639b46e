// The call-log filter over a large call log: every row tested once, as the
// grid does it each time the user types a character.
#include <benchmark/benchmark.h>

#include <string>

#include "app/calllog/CallFilter.h"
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

}  // namespace
BENCHMARK_MAIN();
