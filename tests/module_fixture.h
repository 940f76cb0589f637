// A fresh module lifetime for each test: the stand-in host loads QN_247_STF through its exported
// face, as the simulator does, and unloads it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/module_loader.h"
#include "host/panel_host.h"

class ModuleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        module = LoadedModule::load(QN_MODULE_PATH, host, error);
        ASSERT_TRUE(module) << error;
        module->init();
    }

    // As when the panel closes: connected gauges are disconnected before the module goes.
    void TearDown() override {
        if (module) {
            module->unload();
        }
        gauges.clear();
        module.reset();
    }

    GaugeInstance& newGauge(std::optional<std::string> parameters = std::nullopt) {
        const GaugeHeader* stf = module->gauge("STF");
        EXPECT_NE(stf, nullptr);
        gauges.push_back(std::make_unique<GaugeInstance>(*stf, std::move(parameters)));
        return *gauges.back();
    }

    // The first argument of every call to `service` from trace position `from` on.
    std::vector<std::string> firstArgs(const std::string& service, std::size_t from = 0) const {
        std::vector<std::string> args;
        for (const TraceEntry& entry : host.trace().calls(service, from)) {
            args.push_back(entry.args.empty() ? "" : entry.args[0]);
        }
        return args;
    }

    PanelHost host;
    std::unique_ptr<LoadedModule> module;
    std::vector<std::unique_ptr<GaugeInstance>> gauges;
};
