// Plays a scenario against the module in the stand-in host: sets the simulator's world, drives
// the module through its life, prints what the module asked of the host, checks expectations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "host/module_loader.h"
#include "host/panel_host.h"
#include "tools/stf-sim/scenario_files.h"
#include "tools/stf-sim/scenario_text.h"
#include "tools/stf-sim/simvar_notes.h"
#include "tools/stf-sim/step_notes.h"
#include "tools/stf-sim/trace_level.h"

// Reads a scenario file; false and a message (`FILE:LINE: ...` where a line is at fault) when it
// can't be read or a line can't be split into words.
bool readScenario(const std::string& path, std::vector<ScenarioLine>& lines, std::string& error);

// Someone who follows a run beside its trace (the pictures do): every call the module made, as
// the host records it, and the end of every line carried out, with the host as it stands then.
class RunWatcher {
  public:
    virtual ~RunWatcher() = default;
    virtual void call(const TraceEntry& entry) = 0;
    virtual void lineDone(const ScenarioLine& line, PanelHost& host) = 0;
};

class ScenarioRunner {
  public:
    // The trace goes to `out` at that level, a scenario's errors to `errors`.
    ScenarioRunner(std::string modulePath, std::ostream& out, std::ostream& errors = std::cerr,
                   TraceLevel level = TraceLevel::Calls);
    ~ScenarioRunner();

    // False when the scenario itself is wrong or can't be carried out; the message is printed.
    // Every line is checked before the first one runs.
    bool run(const std::vector<ScenarioLine>& lines);
    // The same for lines that `check` has passed already: they are not checked again.
    bool runChecked(const std::vector<ScenarioLine>& lines);
    // Every line's command, words, numbers, paths and names, and which gauges exist when, without
    // running any; false and the first wrong line's message when the scenario can't be right.
    bool check(const std::vector<ScenarioLine>& lines);
    int expectations() const { return expectations_; }
    // From now on the watcher (null: none) follows the run.
    void watch(RunWatcher* watcher) { watcher_ = watcher; }
    int failures() const { return failures_; }

  private:
    using Handler = bool (ScenarioRunner::*)(const ScenarioLine&);
    struct Command {
        const char* name;
        Handler handler;
        bool isAction;  // drives the module: its trace is printed
    };
    static const Command kCommands[];
    static const Command kExpectations[];

    template <std::size_t N>
    static const Command* findCommand(const Command (&table)[N], const std::string& name) {
        for (const Command& command : table) {
            if (name == command.name) {
                return &command;
            }
        }
        return nullptr;
    }

    // The world (scenario_world.cpp).
    bool doTitle(const ScenarioLine& line);
    bool doSimVar(const ScenarioLine& line);
    bool doLvar(const ScenarioLine& line);
    bool doX87Precision(const ScenarioLine& line);
    bool doFile(const ScenarioLine& line);
    bool doFolder(const ScenarioLine& line);
    // The module (scenario_module.cpp).
    bool doLoad(const ScenarioLine& line);
    bool doUnload(const ScenarioLine& line);
    // The cockpit: gauges, their services and elements, key events (scenario_cockpit.cpp).
    bool doGauge(const ScenarioLine& line);
    bool doElements(const ScenarioLine& line);
    bool doConnect(const ScenarioLine& line);
    bool doDisconnect(const ScenarioLine& line);
    bool doService(const ScenarioLine& line);
    bool doElement(const ScenarioLine& line);
    bool doKey(const ScenarioLine& line);
    bool doExpect(const ScenarioLine& line);  // scenario_expectations.cpp
    // The controls and the SimConnect connection (scenario_controls.cpp).
    bool doJoystick(const ScenarioLine& line);
    bool doTrim(const ScenarioLine& line);
    bool doButton(const ScenarioLine& line);
    bool doSimStart(const ScenarioLine& line);
    bool doSimConnect(const ScenarioLine& line);
    bool doMessage(const ScenarioLine& line);
    bool doMessages(const ScenarioLine& line);

    bool expectKeys(const ScenarioLine& line);
    bool expectLvar(const ScenarioLine& line);
    bool expectSimVar(const ScenarioLine& line);
    bool expectFile(const ScenarioLine& line);
    bool expectGauge(const ScenarioLine& line);
    bool expectState(const ScenarioLine& line);
    bool expectFolder(const ScenarioLine& line);
    bool expectControls(const ScenarioLine& line);
    // The calls a step made (scenario_calls.cpp).
    bool expectCalls(const ScenarioLine& line);
    bool expectCall(const ScenarioLine& line);
    bool expectSequence(const ScenarioLine& line);
    std::string sequenceMiss(const std::vector<std::string>& wanted, std::size_t at,
                             std::size_t length) const;

    void printStep(const ScenarioLine& line);
    void printFileChanges(const WorkingFiles& before, const WorkingFiles& after);
    // The notes on the step just carried out (null: the unload at the scenario's end).
    void printStepNotes(const ScenarioLine* line);
    void printRunNotes();
    bool error(const ScenarioLine& line, const std::string& message);
    bool path(const ScenarioLine& line, std::size_t word, std::string& moduleName,
              bool orWorkingFolder = false);
    void verdict(const ScenarioLine& line, bool held, const std::string& detail);
    GaugeInstance* gaugeNamed(const ScenarioLine& line, std::size_t word);
    bool knowsGauge(const ScenarioLine& line, std::size_t word);
    bool requireModule(const ScenarioLine& line);
    // A simulator variable's INDEX and VALUE, the words at `at` and `at + 1`; a refusal naming
    // the wrong word when either is none.
    bool simVarIndexAndValue(const ScenarioLine& line, std::size_t at, const std::string& usage,
                             int32_t& index, double& value);
    void unloadModule();
    // The simulator's message loop after a step, unless the scenario holds the messages back.
    void deliverMessages();

    std::string modulePath_;
    std::ostream& out_;
    std::ostream& errors_;
    TraceLevel level_;
    // The check pass: handlers check their line and stop before acting; the module and its
    // gauges are followed by name only.
    bool checking_ = false;
    bool checkLoaded_ = false;
    std::set<std::string> checkGauges_;
    PanelHost host_;
    // What the runner has to say about outcomes that changed nothing (docs/scenarios.md, Notes).
    StepNotes stepNotes_{host_};
    SimVarLines simVarLines_;
    std::unique_ptr<LoadedModule> module_;
    std::map<std::string, std::unique_ptr<GaugeInstance>> gauges_;
    // The calls of the current step, without their notes, as `expect call` reads them; only the
    // first few are kept, so that a long step takes no more memory than a short one.
    static constexpr std::size_t kStepCallsKept = 512;
    std::vector<std::string> stepCalls_;
    bool messagesHeld_ = false;
    RunWatcher* watcher_ = nullptr;
    int expectations_ = 0;
    int failures_ = 0;
};
