// The scenario's module family: the simulator loads the module and unloads it.
#include "tools/stf-sim/scenario_runner.h"

bool ScenarioRunner::doLoad(const ScenarioLine& line) {
    if (line.words.size() != 1) {
        return error(line, "usage: load");
    }
    // The check pass only tracks state: `load`, `load` is refused at the second line, while
    // `load`, `unload`, `load` passes.
    if (checking_) {
        bool wasLoaded = checkLoaded_;
        checkLoaded_ = true;
        return wasLoaded ? error(line, "the module is loaded already") : true;
    }
    if (module_) {
        return error(line, "the module is loaded already");
    }
    std::string problem;
    stepNotes_.moduleLoaded();
    module_ = LoadedModule::load(modulePath_, host_, problem);
    if (!module_) {
        return error(line, problem);
    }
    module_->init();
    return true;
}

bool ScenarioRunner::doUnload(const ScenarioLine& line) {
    if (line.words.size() != 1) {
        return error(line, "usage: unload");
    }
    if (!requireModule(line)) {
        return false;
    }
    // Gauge names are forgotten with the module, as the real unload drops its gauges, so
    // knowsGauge refuses a later line that still relies on one.
    if (checking_) {
        checkLoaded_ = false;
        checkGauges_.clear();
        return true;
    }
    unloadModule();
    return true;
}

// Callers make sure a module is loaded, since module_ is dereferenced unchecked. The gauges
// outlive the module's own unload call but are destroyed before the module object.
void ScenarioRunner::unloadModule() {
    module_->unload();
    gauges_.clear();
    module_.reset();
}
