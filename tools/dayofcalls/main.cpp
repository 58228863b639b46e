// Prints an emulator script of a day of calls, to play with
//   unitsim --link <program folder>/COM1 --script day.txt
// The day-of-calls test plays the same scripts against the program and
// checks calls.log and the page afterwards (scripts/day-of-calls.sh).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/dayofcalls/DayScript.h"

int main(int argc, char** argv) {
    dayofcalls::DayPlan plan;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (hasValue && std::strcmp(argv[i], "--calls") == 0) {
            plan.calls = std::atoi(argv[++i]);
        } else if (hasValue && std::strcmp(argv[i], "--seed") == 0) {
            plan.seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (hasValue && std::strcmp(argv[i], "--speed") == 0) {
            plan.speed = std::max(1, std::atoi(argv[++i]));
        } else if (hasValue && std::strcmp(argv[i], "--midnight-at") == 0) {
            plan.midnightAtMs = std::atoll(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: dayofcalls [--calls N] [--seed N] [--speed N] [--midnight-at MS]\n");
            return 2;
        }
    }
    const std::string script = dayofcalls::GenerateDay(plan);
    std::fwrite(script.data(), 1, script.size(), stdout);
    return 0;
}
