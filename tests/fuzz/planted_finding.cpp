// A fuzz target with one finding planted, for the test that the runner fails on a finding: an
// input that starts with "QN247" fails a check, reads past an allocation, leaks, or takes three
// seconds (as a call that blocks until libFuzzer's timer interrupts it does), by build.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "fuzz_check.h"

namespace {

#if defined(QN_PLANTED_leak)
std::string* volatile kept;
#endif

void plant([[maybe_unused]] const uint8_t* data, [[maybe_unused]] std::size_t size) {
#if defined(QN_PLANTED_check)
    FUZZ_CHECK(size == 0, "the planted check");
#elif defined(QN_PLANTED_overflow)
    std::vector<uint8_t> copy(data, data + size);
    volatile uint8_t past = copy.data()[size];  // one past the end
    (void)past;
#elif defined(QN_PLANTED_leak)
    kept = new std::string(reinterpret_cast<const char*>(data), size);
    kept = nullptr;  // forgotten
#elif defined(QN_PLANTED_slow)
    std::this_thread::sleep_for(std::chrono::seconds(3));
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size >= 5 && std::memcmp(data, "QN247", 5) == 0) {
        plant(data, size);
    }
    return 0;
}
