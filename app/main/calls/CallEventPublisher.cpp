/*
 * Keeps listeners as shared entries in the order they were added and hands each event to every
 * entry still live. Remove both drops an entry and flags it, so a round already under way skips
 * it. Publish collects failure texts instead of letting them propagate. ReportedOncePerCause wraps
 * a listener so that its failures are logged once per distinct text.
 */
#include "app/main/calls/CallEventPublisher.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <set>
#include <utility>

CallEventPublisher::ListenerId CallEventPublisher::Add(std::string name, Listener listener) {
    auto entry = std::make_shared<Entry>();
    // Ids only ever grow from 1, so a removed id is never given to a later listener.
    entry->id = nextId_++;
    entry->name = std::move(name);
    entry->listener = std::move(listener);
    listeners_.push_back(entry);
    return entry->id;
}

void CallEventPublisher::Remove(ListenerId id) {
    const auto found = std::find_if(listeners_.begin(), listeners_.end(),
                                    [id](const std::shared_ptr<Entry>& entry) { return entry->id == id; });
    if (found == listeners_.end()) return;
    (*found)->removed = true;
    listeners_.erase(found);
}

std::vector<std::string> CallEventPublisher::Publish(const CallEvent& event) {
    // A listener may add or remove listeners (a window it shows runs events):
    // the round goes over the listeners as they were when it began.
    const std::vector<std::shared_ptr<Entry>> round = listeners_;
    std::vector<std::string> failures;
    for (const std::shared_ptr<Entry>& entry : round) {
        if (entry->removed) continue;
        try {
            entry->listener(event);
        } catch (const std::exception& e) {
            failures.emplace_back(e.what());
        } catch (...) {
            // A throw that is not a std::exception carries no text, so the listener's name
            // identifies it.
            failures.push_back(entry->name + " failed");
        }
    }
    return failures;
}

CallEventPublisher::Listener ReportedOncePerCause(std::string name, CallEventPublisher::Listener listener,
                                                  std::function<void(const std::string&)> log) {
    if (!log) log = [](const std::string& text) { std::fprintf(stderr, "BrisaRinglore: %s\n", text.c_str()); };
    // Captured by shared pointer, so every copy of the returned listener shares one memory of what
    // was already logged.
    auto told = std::make_shared<std::set<std::string>>();
    return [name = std::move(name), listener = std::move(listener), log = std::move(log), told](const CallEvent& event) {
        std::string cause;
        try {
            listener(event);
            return;
        } catch (const std::exception& e) {
            cause = e.what();
        } catch (...) {
            cause = "an unknown failure";
        }
        // insert reports false for a text already logged: a second failure with the same text
        // stays silent.
        if (told->insert(cause).second) log(name + " could not be told of a call: " + cause);
    };
}
