#include "host/simconnect_watch.h"

#include "host/simconnect/stand_in_observer.h"

namespace {

void addToTrace(void* context, const StandInCall* call) {
    TraceEntry entry{call->name, {}, call->result, call->note};
    entry.args.assign(call->args, call->args + call->argCount);
    static_cast<Trace*>(context)->add(std::move(entry));
}

}  // namespace

SimConnectWatch::SimConnectWatch(Trace& trace) : trace_(trace) {
    standInReset();
    standInObserveCalls(addToTrace, &trace_);
}

SimConnectWatch::~SimConnectWatch() {
    // Detached first, so that no later call reaches a trace that may be gone.
    standInObserveCalls(nullptr, nullptr);
    standInReset();
}
