// The gauge object's memory, with the module's code linked in: what it allocates, what it holds
// and what it gives back. The simulator only sees the outcome (a heap that stays sound and does
// not grow, a gauge that goes on without its object), so these tests look at the heap itself.
#include <gtest/gtest.h>

#include <malloc.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "host/panel_host.h"
#include "module/exported_records.h"
#include "module/gauge_entry.h"
#include "module/gauge_object.h"
#include "working_folder.h"

#if defined(__SANITIZE_ADDRESS__)
#define QN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QN_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

// Set by a test: the next allocation from the C heap fails, as it would with the heap exhausted.
// The first one a connect makes is its gauge object. The module's calls of malloc reach the
// wrapper below (the program is linked with --wrap=malloc).
bool refuseNextAllocation = false;

}  // namespace

// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" void* __real_malloc(std::size_t size);
extern "C" void* __wrap_malloc(std::size_t size) {
    if (refuseNextAllocation) {
        refuseNextAllocation = false;
        return nullptr;
    }
    return __real_malloc(size);
}
// NOLINTEND(bugprone-reserved-identifier)

namespace {

// The list holds element addresses, one pointer-sized slot each.
constexpr std::size_t kSlotSize = sizeof(ElementHeader*);  // NOLINT(bugprone-sizeof-expression)

// `length` element records, each the only successor of the one before; only the first one's
// image is loaded.
struct Chain {
    explicit Chain(std::size_t length) : records(length), nextOf(length) {
        records[0].imageData[kImageDataWordAtOffset80] = 1;
        for (std::size_t i = 0; i + 1 < length; ++i) {
            nextOf[i][0] = &records[i + 1].header;
            records[i].header.successors = nextOf[i].data();
        }
        first = &records[0].header;
    }

    std::vector<ElementHeader*> addresses() {
        std::vector<ElementHeader*> all;
        for (StaticImageElement& record : records) {
            all.push_back(&record.header);
        }
        return all;
    }

    std::vector<StaticImageElement> records;
    std::vector<std::array<ElementHeader*, 2>> nextOf;
    ElementHeader* first = nullptr;
};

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
    refuseNextAllocation = true;
    service(gauge_service::kConnect);
    ASSERT_FALSE(refuseNextAllocation) << "the connect asked for its object";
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

// Chains just past each size the list has grown to on the way: 4, 8, 16 and 32 entries. A list
// written past its storage corrupts the simulator's heap; here the storage is checked before
// anything else is asked of the heap, so such a failure may end in the allocator's own abort
// while it is being reported.
TEST_F(GaugeMemoryTest, ALongChainIsRecordedWithinTheListsOwnStorage) {
    for (std::size_t length : {5u, 9u, 17u, 40u}) {
        SCOPED_TRACE(std::to_string(length) + " elements");
        Chain chain(length);
        header.elementList = &chain.first;
        service(gauge_service::kConnect);
        ASSERT_NE(object(), nullptr);

        service(gauge_service::kPostInstall);
        const ElementList& list = object()->elements;
        ASSERT_EQ(list.count, length);
        ASSERT_GE(malloc_usable_size(static_cast<void*>(list.items)), length * kSlotSize)
            << "the walk wrote past the list's storage";
        EXPECT_EQ(std::vector<ElementHeader*>(list.items, list.items + list.count),
                  chain.addresses());
        service(gauge_service::kDisconnect);
    }
}

// A panel that is loaded again and again (every flight loads the aircraft's panel anew) must not
// leave the heap larger each time.
TEST_F(GaugeMemoryTest, ConnectingAndDisconnectingAgainAndAgainHoldsNoMoreMemory) {
#if defined(QN_ADDRESS_SANITIZER)
    GTEST_SKIP() << "this build's allocator is the sanitizer's, and LeakSanitizer watches it";
#endif
    Chain chain(40);
    header.elementList = &chain.first;
    host.trace().keepEntries(false);
    auto oneLoad = [&] {
        service(gauge_service::kConnect);
        service(gauge_service::kPostInstall);
        service(gauge_service::kDisconnect);
    };
    oneLoad();
    std::size_t before = mallinfo2().uordblks;
    const std::size_t loads = 1000;
    for (std::size_t i = 0; i < loads; ++i) {
        oneLoad();
    }
    std::size_t after = mallinfo2().uordblks;
    // A list of 40 entries left behind would hold 320 bytes or more per load; the allocator's
    // own caches of freed blocks may keep a few kilobytes that count as in use.
    EXPECT_LT(after, before + loads * 64) << "held " << after - before << " bytes more";
}

// An empty parameter string is read no further than its terminating zero: here it is the last
// byte of its allocation.
TEST_F(GaugeMemoryTest, AnEmptyParameterStringSetsNoOptionAndIsReadNoFurtherThanItsEnd) {
    Chain chain(1);
    header.elementList = &chain.first;
    std::unique_ptr<char[]> empty(new char[1]{});
    header.parameters = empty.get();
    service(gauge_service::kConnect);
    ASSERT_NE(object(), nullptr);
    std::size_t from = host.trace().size();
    service(gauge_service::kPostInstall);
    ASSERT_EQ(object()->rememberedElement, chain.first) << "the walk came to the parameter string";
    EXPECT_EQ(host.trace().size(), from) << "no option variable is set";
}

}  // namespace
