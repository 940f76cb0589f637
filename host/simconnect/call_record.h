// Every call a client makes, recorded for the host's trace as it happens: its arguments as text,
// its result, and a note on what it meant to the simulator. The host sees the record only
// through its observer (stand_in_observer.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/simconnect/stand_in_internal.h"
#include "platform/simconnect.h"

namespace QN_STAND_IN_INTERNAL stand_in {

// HRESULT values the real interface answers with.
constexpr simconnect::Result kFail = static_cast<simconnect::Result>(0x80004005u);  // E_FAIL
constexpr simconnect::Result kInvalidArgument =
    static_cast<simconnect::Result>(0x80070057u);  // E_INVALIDARG

// The note of a call on a handle that names no open connection.
constexpr const char* kNotOpen = "not an open connection";

std::string number(uint64_t value);
std::string pointerArg(const void* pointer);
std::string handleText(simconnect::Handle handle);
std::string connectionText(uintptr_t connection);

// Hands one call to the host's observer, if one is set. An empty result is for what returns
// nothing (a message delivered, an event the simulator raises).
void observe(const char* name, const std::vector<std::string>& args, const std::string& result,
             const std::string& note);

// Observes a client's call and returns its result, so that every way out of a call is recorded.
simconnect::Result record(const char* name, const std::vector<std::string>& args,
                          simconnect::Result result, const std::string& note = {});

}  // namespace stand_in
