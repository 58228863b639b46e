#pragma once
// Library-wide counts that decide whether the library may be unloaded: live
// objects (controls, property pages, class factories) and server locks.

#include <atomic>
#include <cstdint>

namespace tavi {

void ModuleObjectCreated();
void ModuleObjectDestroyed();
void ModuleLock(bool lock);
bool ModuleCanUnload();

// Reference count of one object; counts the object as live while it exists.
class ObjectRefCount {
public:
    ObjectRefCount() { ModuleObjectCreated(); }
    ~ObjectRefCount() { ModuleObjectDestroyed(); }
    ObjectRefCount(const ObjectRefCount&) = delete;
    ObjectRefCount& operator=(const ObjectRefCount&) = delete;

    std::uint32_t Add() { return ++count_; }
    // The new count; the owner deletes itself at 0.
    std::uint32_t Drop() { return --count_; }

private:
    std::atomic<std::uint32_t> count_{1};
};

}  // namespace tavi
