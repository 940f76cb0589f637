// The gauge object's memory, with the module's code linked in: what it allocates, what it holds
// and what it gives back. The simulator only sees the outcome (a heap that stays sound and does
// not grow, a gauge that goes on without its object), so these tests look at the heap itself.
#include <gtest/gtest.h>

#include <cstddef>
#include <new>

#include "host/panel_host.h"
#include "module/exported_records.h"
#include "module/gauge_entry.h"
#include "module/gauge_object.h"
#include "working_folder.h"

namespace {

// Set by a test: the next allocation that may fail without throwing fails, as it would with the
// heap exhausted. The module makes one such allocation, its gauge object.
bool refuseNextNothrowAllocation = false;

}  // namespace

void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
    if (refuseNextNothrowAllocation) {
        refuseNextNothrowAllocation = false;
        return nullptr;
    }
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

class GaugeMemoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ImportTable.serviceTable = host.serviceTable();
        host.setTitle("TK-247 Memory");
    }

    void TearDown() override {
        service(gauge_service::kDisconnect);
        ImportTable.serviceTable = nullptr;
    }

    void service(int32_t number) { gaugeCallback(&header, number, 0); }

    QN_247_STF* object() const { return static_cast<QN_247_STF*>(header.userData); }

    WorkingFolder workingFolder{"gauge-memory-test"};
    PanelHost host;
    GaugeHeader header{};
};

TEST_F(GaugeMemoryTest, AnObjectThatCantBeMadeLeavesTheGaugeWithoutOne) {
    std::size_t from = host.trace().size();
    refuseNextNothrowAllocation = true;
    service(gauge_service::kConnect);
    ASSERT_FALSE(refuseNextNothrowAllocation) << "the connect asked for its object";
    EXPECT_EQ(header.userData, nullptr);
    for (int32_t later :
         {gauge_service::kPostInstall, gauge_service::kPreInitialize, gauge_service::kPreUpdate}) {
        service(later);
        EXPECT_EQ(header.userData, nullptr) << "service " << later;
    }
    EXPECT_EQ(host.trace().size(), from) << "no object: nothing registered, restored or serviced";

    service(gauge_service::kConnect);
    EXPECT_NE(header.userData, nullptr) << "the next connect, with memory, makes its object";
}

}  // namespace
