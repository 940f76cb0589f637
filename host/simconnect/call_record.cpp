// A call as the host's trace shows it. A result of success is written as the number 0, a failure
// as the HRESULT's eight hex digits, so that a trace names the very code the client was handed.
#include "host/simconnect/call_record.h"

#include <cstdio>

#include "host/simconnect/stand_in_observer.h"

using namespace stand_in;

namespace {

struct Observer {
    StandInObserver observer = nullptr;
    void* context = nullptr;
};

std::string resultText(simconnect::Result result) {
    char text[16];
    std::snprintf(text, sizeof text, result == simconnect::kOk ? "%u" : "0x%08X",
                  static_cast<unsigned>(result));
    return text;
}

}  // namespace

namespace QN_STAND_IN_INTERNAL stand_in {

std::string number(uint64_t value) {
    return std::to_string(value);
}

std::string pointerArg(const void* pointer) {
    return pointer == nullptr ? "null" : "set";
}

std::string handleText(simconnect::Handle handle) {
    return handle == nullptr ? "null" : "connection " + number(reinterpret_cast<uintptr_t>(handle));
}

std::string connectionText(uintptr_t connection) {
    return "connection " + number(connection);
}

void observe(const char* name, const std::vector<std::string>& args, const std::string& result,
             const std::string& note) {
    const Observer& watching = instance<Observer>();
    if (watching.observer == nullptr) {
        return;
    }
    std::vector<const char*> argTexts;
    argTexts.reserve(args.size());
    for (const std::string& arg : args) {
        argTexts.push_back(arg.c_str());
    }
    StandInCall call{name, argTexts.data(), argTexts.size(), result.c_str(), note.c_str()};
    watching.observer(watching.context, &call);
}

simconnect::Result record(const char* name, const std::vector<std::string>& args,
                          simconnect::Result result, const std::string& note) {
    observe(name, args, resultText(result), note);
    return result;
}

}  // namespace stand_in

extern "C" {

void standInObserveCalls(StandInObserver observer, void* context) {
    instance<Observer>() = {observer, context};
}
}
