/*
 * Two atomic counters track live objects and server locks; unloading is allowed only while both
 * are zero.
 */
#include "control/automation/module/ModuleState.h"

namespace tavi {
namespace {
std::atomic<long> g_liveObjects{0};
std::atomic<long> g_locks{0};
}  // namespace

void ModuleObjectCreated() { ++g_liveObjects; }
void ModuleObjectDestroyed() { --g_liveObjects; }

void ModuleLock(bool lock) {
    if (lock) ++g_locks;
    else if (g_locks > 0) --g_locks;
}

bool ModuleCanUnload() { return g_liveObjects == 0 && g_locks == 0; }

}  // namespace tavi
