/*
 * Carries key events in both directions. trigger() logs what the module sends, lets the
 * simulator's systems act on it and traces the outcome, while raise() calls the handlers in
 * registration order without a trace entry of its own.
 */
#include "host/key_events.h"

#include <algorithm>
#include <string>
#include <utility>

#include "host/simulator_systems.h"

void KeyEvents::raise(uint32_t event, uint32_t value) {
    // A handler may unregister handlers while it runs; the simulator's list is the one it had.
    std::vector<Handler> handlers = handlers_;
    // A handler registered during this loop is first called on the next raise.
    for (const Handler& registered : handlers) {
        registered.handler(event, value, registered.userData);
    }
}

KeyEventLog KeyEvents::takeLog() {
    KeyEventLog taken = std::move(log_);
    // Moving a log only copies its notKept count, so the reset is what starts the new count at 0.
    log_ = KeyEventLog{};
    return taken;
}

int32_t KeyEvents::trigger(uint32_t event, uint32_t value) {
    // The cap limits only the log: event 4097 since the last take sets notKept to 1 and still
    // reaches the systems.
    if (log_.events.size() < KeyEventLog::kKept) {
        log_.events.push_back({event, value});
    } else {
        ++log_.notKept;
    }
    std::string effect = actOnSystem(systems_, event, value);
    trace_.add({"trigger_key_event",
                {std::to_string(event), std::to_string(value)},
                "1",
                std::move(effect)});
    return 1;
}

void KeyEvents::registerHandler(panel::KeyEventHandler handler, void* userData) {
    handlers_.push_back({handler, userData});
    const void* address = reinterpret_cast<const void*>(handler);
    // The number belongs to the function's address, not to a registration, so registering it again
    // keeps its first name.
    if (!labels_.labelled(address)) {
        labels_.label(address, "key handler " + std::to_string(++handlersSeen_));
    }
    traceHandler("register_key_event_handler", handler, userData);
}

void KeyEvents::unregisterHandler(panel::KeyEventHandler handler, void* userData) {
    auto registered = std::find_if(handlers_.begin(), handlers_.end(), [&](const Handler& h) {
        return h.handler == handler && h.userData == userData;
    });
    // One matching entry goes: a pair registered twice stays registered once, and an unknown pair
    // is only traced.
    if (registered != handlers_.end()) {
        handlers_.erase(registered);
    }
    traceHandler("unregister_key_event_handler", handler, userData);
}

void KeyEvents::traceHandler(const char* service, panel::KeyEventHandler handler,
                             const void* userData) {
    trace_.add({service,
                {labels_.text(reinterpret_cast<const void*>(handler)), labels_.text(userData)},
                {},
                {}});
}
