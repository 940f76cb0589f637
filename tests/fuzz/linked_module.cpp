/*
 * Runs the module's own code through one simulated lifetime at a time. Constructing a LinkedModule
 * resets the module-wide records and puts the host's service table into ImportTable; init and
 * deinit go through Linkage, and services reach a gauge through its header's callback. The
 * destructor disconnects connected gauges, runs deinit if it is still owed, and clears the table
 * last. The records are globals, so lifetimes must not overlap.
 */
#include "linked_module.h"

#include "controls/connection_state.h"
#include "fuzz_check.h"
#include "module/exported_records.h"
#include "panel/service_table.h"
#include "registry/cockpit_state.h"
#include "registry/cockpit_variables.h"
#include "shared/simulation_start.h"

namespace {

// What a fresh load of the library holds: every module-wide record at zero. The records live as
// long as the library stays loaded, and the fuzz target never unloads it, so each module
// lifetime starts by setting them as the loader would.
void startModuleLifetime() {
    // Checked and not cleared: nulling these pointers here would hide records that the last
    // lifetime failed to release.
    FUZZ_CHECK(connectionState == nullptr && connectionHandle == nullptr,
               "the last module lifetime left its connection records behind");
    saveToggle = 0;
    initCount = 0;
    updateTick = 0;
    restorePending = 0;
    cockpitVarIds = CockpitVarIds{};
    simVarRefs = SimVarRefs{};
    systemSnapshot = SystemSnapshot{};
    cockpitReferencesResolved = false;
}

}  // namespace

LinkedGauge::LinkedGauge(const GaugeHeader& moduleHeader, std::optional<std::string> parameters)
    : header_(moduleHeader), parameters_(std::move(parameters)) {
    header_.userData = nullptr;
    // Points into this object's own string, so the header is good only while this gauge stays at
    // its address.
    header_.parameters = parameters_ ? parameters_->c_str() : nullptr;
    header_.elementList = &elements_.first;
    const ElementHeader* moduleFirst = firstElementOf(moduleHeader);
    FUZZ_CHECK(moduleFirst != nullptr, "gauge STF has no first element");
    // Read through the module's header, because the copy's list already points at this gauge's own
    // elements.
    pattern_ = *reinterpret_cast<const StaticImageElement*>(moduleFirst);
    setElements({1});
}

void LinkedGauge::setElements(const std::vector<uint32_t>& imageWords) {
    layElements(elements_, header_, pattern_, imageWords);
}

void LinkedGauge::service(int32_t number) {
    header_.callback(&header_, number, 0);
}

LinkedModule::LinkedModule() {
    startModuleLifetime();
    ImportTable.serviceTable = host_.serviceTable();
}

LinkedModule::~LinkedModule() {
    for (const std::unique_ptr<LinkedGauge>& gauge : gauges_) {
        if (gauge->connected()) {
            gauge->service(gauge_service::kDisconnect);
        }
    }
    if (initialised_) {
        deinit();
    }
    ImportTable.serviceTable = nullptr;
}

void LinkedModule::init() {
    Linkage.init();
    initialised_ = true;
}

void LinkedModule::deinit() {
    Linkage.deinit();
    initialised_ = false;
}

LinkedGauge& LinkedModule::addGauge(std::optional<std::string> parameters) {
    const GaugeHeader* stf = Linkage.gaugeTable[0];
    FUZZ_CHECK(stf != nullptr, "the gauge table lists no gauge");
    // Held by pointer so that references handed out, and the addresses inside each header, survive
    // growth of the vector.
    gauges_.push_back(std::make_unique<LinkedGauge>(*stf, std::move(parameters)));
    return *gauges_.back();
}
