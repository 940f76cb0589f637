// Notes on a step's outcomes that changed nothing, read from the calls the step made: a trim input
// or the trim-release button while the main bus read 0 V, a restore or a save that found no state
// file to use, settings the module cut short or can't read as a number, a gauge parameter that
// names no avionics option. They are the runner's words beside the trace; the module's calls and
// the trace's lines stay as they are.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/panel_host.h"
#include "host/trace.h"

class StepNotes {
  public:
    explicit StepNotes(const PanelHost& host) : host_(host) {}

    // A new module lifetime: the module has looked up nothing and mapped no event yet.
    void moduleLoaded();
    // Every call, in order, as the host's trace records it.
    void follow(const TraceEntry& entry);
    // The gauge named so had the post-install service, with this parameter string (null: none).
    void postInstall(const std::string& gauge, const char* parameter);
    // The notes since the last take, each once, in the order found: the notes of the step whose
    // calls just ended.
    std::vector<std::string> take();

  private:
    // What the calls just made lead to expect: after a dispatched event, the force trim's bus
    // test; after a trim input that found the bus unpowered, the value it sends all the same.
    enum class Awaiting { Nothing, TrimBusRead, PressBusRead, ReleaseBusRead, TrimSent };

    void add(std::string note);
    void stateFileUsed(bool restore);
    void eventDispatched(const TraceEntry& entry);
    void forceTrimCall(const TraceEntry& entry);
    std::string simEventOf(const std::string& clientEvent) const;

    const PanelHost& host_;
    std::vector<std::string> notes_;
    std::size_t notesDropped_ = 0;
    bool titleJustRead_ = false;
    bool variablesLookedUp_ = false;
    std::map<std::string, std::string> simEvents_;  // by client event, as the module mapped them
    // The trim-release button's client event and value when it goes down and when it comes up.
    std::string releasePressed_;
    std::string releaseLetGo_;
    std::optional<std::string> definition_;  // the button's input, when bound since the last take
    Awaiting awaiting_ = Awaiting::Nothing;
    std::string trimInput_;  // the trim input whose bus test is awaited
};
