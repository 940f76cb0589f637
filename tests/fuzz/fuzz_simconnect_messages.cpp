// SimConnect messages of every kind and size, through the stand-in's message queue, to the
// module's dispatch routine, interleaved with the gauge's services, module init and deinit and
// changes of the main bus. Every message the harness queues must reach the routine once, in
// order, with its size; every axis value the module transmits must be the one the control law
// (tests/model/trim_law_model.h) gives for the events delivered, with the arguments the
// transmission always has; and nothing may read past a message's end (the stand-in hands over
// exactly its bytes, where AddressSanitizer sees a read beyond them).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <string>
#include <vector>

#include "controls/connection_state.h"
#include "fuzz_bytes.h"
#include "fuzz_check.h"
#include "host/simconnect/stand_in_observer.h"
#include "linked_module.h"
#include "scratch_folder.h"
#include "shared/simulation_start.h"
#include "trim_law_model.h"

namespace {

constexpr uint32_t kRecvException = 1;
constexpr uint32_t kRecvOpen = 2;
constexpr uint32_t kRecvEvent = 4;
constexpr uint32_t kHeaderSize = 12;
constexpr uint32_t kEventSize = 24;
// The stand-in's own open message: the header, a 256-byte name and four version words.
constexpr uint32_t kStandInOpenSize = 12 + 256 + 16;

// The client events the module gives a meaning, and some it doesn't.
constexpr uint32_t kEventIds[] = {0, 4, 5, 6, 7, 8, 10, 11, 12, 1, 2, 3, 9, 13, 0xFFFFFFFF};

struct Message {
    std::vector<uint8_t> bytes;  // exactly as many as its size says
};

uint32_t wordAt(const std::vector<uint8_t>& bytes, std::size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

void putWord(std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value) {
    if (offset + sizeof value <= bytes.size()) {
        std::memcpy(bytes.data() + offset, &value, sizeof value);
    }
}

// A message whose record is `record` (its first words already set), cut to `size` bytes or
// lengthened with bytes that mean nothing; the header's dwSize is the sender's word, which the
// routine must not trust.
Message message(FuzzBytes& input, std::vector<uint8_t> record, uint32_t size) {
    putWord(record, 0, input.choice(4) == 0 ? input.word32() : size);
    putWord(record, 4, 1);
    record.resize(size, 0xCD);
    return {record};
}

std::vector<uint8_t> header(uint32_t kind, std::size_t length) {
    std::vector<uint8_t> record(length, 0);
    putWord(record, 8, kind);
    return record;
}

// Mostly the record's own size, else shorter, longer or any small size.
uint32_t messageSize(FuzzBytes& input, uint32_t record) {
    switch (input.choice(8)) {
        case 0:
            return static_cast<uint32_t>(input.choice(record));  // shorter
        case 1:
            return record + 1 + static_cast<uint32_t>(input.choice(64));  // longer
        case 2:
            return static_cast<uint32_t>(input.choice(kEventSize + 8));
        default:
            return record;
    }
}

// Values at the law's edges: full deflection and past it, a centre of exactly 1.0, the release's
// neutral band, the 32-bit bounds.
constexpr int32_t kEdgeValues[] = {16383, -16383, 16384,     -16384,    8192,          -8192, 8191,
                                   999,   -999,   1000,      -1000,     1001,          0,     12345,
                                   5000,  -300,   INT32_MAX, INT32_MIN, INT32_MIN + 1, 2,     1};

uint32_t eventData(FuzzBytes& input) {
    switch (input.choice(6)) {
        case 0:
            return 1;  // the button down
        case 1:
            return 2;  // the button up
        case 2:
            return static_cast<uint32_t>(static_cast<int32_t>(input.choice(256)) - 128);
        case 3:
            return static_cast<uint32_t>(kEdgeValues[input.choice(std::size(kEdgeValues))]);
        case 4:
            return static_cast<uint32_t>(static_cast<int32_t>(input.choice(65)) * 512 - 16384);
        default:
            return input.word32();
    }
}

double busVoltage(FuzzBytes& input) {
    switch (input.choice(6)) {
        case 0:
            return 0.0;
        case 1:
            return -0.0;
        case 2:
            return 28.0;
        case 3:
            return -5.0;
        case 4:
            return 1e-300;
        default:
            return input.float64();
    }
}

class Run {
  public:
    explicit Run(FuzzBytes& input) : input_(input) {
        module_.host().trace().keepEntries(false);
        module_.host().trace().setSink([this](const TraceEntry& entry) { observed(entry); });
        refuseOpens_ = input_.choice(16) == 0;
        standInRefuseOpens(refuseOpens_);
        setBus(28.0, false);
        start();
        gauge_ = &module_.addGauge(std::nullopt);
        gauge_->service(gauge_service::kConnect);
    }

    // The module's deinit, when the panel closes, still reports to the trace.
    ~Run() { module_.host().trace().setSink(nullptr); }

    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    void play() {
        for (int step = 0; step < 4000 && !input_.empty(); ++step) {
            playOne();
        }
        deliver();
        standInRefuseOpens(false);
    }

  private:
    void playOne() {
        switch (input_.choice(12)) {
            case 0: {
                // The stick: an axis event.
                uint32_t axis = input_.flag() ? 10 : 11;
                event(axis, eventData(input_));
                break;
            }
            case 1: {
                // A trim input: a step or the trim axis.
                static const uint32_t kTrims[] = {4, 5, 6, 7, 8};
                uint32_t trim = kTrims[input_.choice(std::size(kTrims))];
                event(trim, eventData(input_));
                break;
            }
            case 2: {
                // The trim-release button: down, up, or data that means neither.
                static const uint32_t kButton[] = {1, 2, 1, 2, 0, 3};
                std::size_t which = input_.choice(std::size(kButton) + 1);
                event(12, which < std::size(kButton) ? kButton[which] : input_.word32());
                break;
            }
            case 3:
                queue(message(input_, header(kRecvOpen, kHeaderSize),
                              messageSize(input_, kHeaderSize)));
                break;
            case 4: {
                // Any event, or any kind with any bytes.
                if (input_.flag()) {
                    uint32_t id = input_.flag() ? kEventIds[input_.choice(std::size(kEventIds))]
                                                : input_.word32();
                    event(id, eventData(input_));
                    break;
                }
                uint32_t kind = input_.flag() ? kRecvException : input_.word32();
                std::vector<uint8_t> bytes = input_.bytes(kEventSize + 40);
                std::vector<uint8_t> record = header(kind, std::max(bytes.size(), std::size_t{12}));
                auto headerLength =
                    static_cast<std::ptrdiff_t>(std::min<std::size_t>(bytes.size(), 12));
                std::copy(bytes.begin() + headerLength, bytes.end(), record.begin() + 12);
                queue(message(input_, record, static_cast<uint32_t>(bytes.size())));
                break;
            }
            case 5:
            case 6:
                deliver();
                break;
            case 7:
                // The gauge's services transmit nothing; the pre-update's bus test may clear the
                // centres.
                check();
                gauge_->service(gauge_service::kPreUpdate);
                if (module_.initialised() && gauge_->connected() && busVariable_ == 0.0) {
                    model_.busWithoutPower();
                }
                break;
            case 8: {
                double volts = busVoltage(input_);
                setBus(volts, input_.choice(8) == 0);
                break;
            }
            case 9:
                if (gauge_->connected()) {
                    gauge_->service(gauge_service::kDisconnect);
                } else {
                    gauge_->service(gauge_service::kConnect);
                }
                break;
            case 10:
                check();
                gauge_->service(input_.flag() ? gauge_service::kPostInstall
                                              : gauge_service::kPreInitialize);
                break;
            default:
                deliver();
                module_.deinit();
                connected_ = false;
                start();
                break;
        }
    }

    // An event notification of a client event, through any group, of any size. (The input is
    // read in statements of their own throughout: the order in which a call's arguments are
    // worked out is the compiler's, and an input must replay the same on every build.)
    void event(uint32_t clientEvent, uint32_t data) {
        std::vector<uint8_t> record = header(kRecvEvent, kEventSize);
        putWord(record, 12, input_.choice(8) == 0 ? input_.word32() : 0);  // never looked at
        putWord(record, 16, clientEvent);
        putWord(record, 20, data);
        queue(message(input_, record, messageSize(input_, kEventSize)));
    }

    void start() {
        module_.init();
        model_ = trimmodel::TrimLawModel{};
        wanted_.clear();
        connected_ = connectionHandle != nullptr;
        FUZZ_CHECK(connected_ == !refuseOpens_, "the module's connection is not the simulator's");
        if (connected_) {
            Message open{std::vector<uint8_t>(kStandInOpenSize, 0)};
            putWord(open.bytes, 8, kRecvOpen);
            expected_.push_back(open);
        }
    }

    void setBus(double volts, bool unwritten) {
        busVariable_ = volts;
        busUnwritten_ = unwritten;
        module_.host().setSimVar("ELECTRICAL MAIN BUS VOLTAGE", "volts", 0, volts);
        module_.host().setBusVoltageUnwritten(unwritten);
    }

    // Whether the force trim finds the bus powered: its reading, or 0.0 when the panel system
    // leaves the reading unwritten; only an exact zero is no power.
    bool powered() const { return !busUnwritten_ && busVariable_ != 0.0; }

    void queue(const Message& queued) {
        standInQueueMessage(queued.bytes.data(), static_cast<uint32_t>(queued.bytes.size()));
        if (connected_) {
            expected_.push_back(queued);
        }
    }

    void deliver() {
        standInDeliverMessages();
        FUZZ_CHECK(expected_.empty(),
                   std::to_string(expected_.size()) + " queued messages were not delivered");
        check();
    }

    // A message reaching the dispatch routine: the model takes it as the module should.
    void delivered(const TraceEntry& entry) {
        FUZZ_CHECK(!expected_.empty(), "a message was delivered that nobody queued");
        Message next = expected_.front();
        expected_.pop_front();
        std::string size = std::to_string(next.bytes.size()) + " bytes";
        FUZZ_CHECK(entry.args.size() >= 3 && entry.args[2] == size,
                   "a message of " + size + " was delivered as " +
                       (entry.args.size() >= 3 ? entry.args[2] : "?"));
        if (next.bytes.size() < kHeaderSize) {
            return;
        }
        uint32_t kind = wordAt(next.bytes, 8);
        if (kind != kRecvEvent || next.bytes.size() < kEventSize) {
            return;
        }
        uint32_t event = wordAt(next.bytes, 16);
        auto data = static_cast<int32_t>(wordAt(next.bytes, 20));
        switch (event) {
            case 0:
                startNotified_ = true;
                break;
            case 4:
                model_.step(trimmodel::kPitch, +1, powered(), wanted_);
                break;
            case 5:
                model_.step(trimmodel::kPitch, -1, powered(), wanted_);
                break;
            case 6:
                model_.set(trimmodel::kPitch, data, powered(), wanted_);
                break;
            case 7:
                model_.step(trimmodel::kRoll, +1, powered(), wanted_);
                break;
            case 8:
                model_.step(trimmodel::kRoll, -1, powered(), wanted_);
                break;
            case 10:
                model_.stick(trimmodel::kPitch, data, wanted_);
                break;
            case 11:
                model_.stick(trimmodel::kRoll, data, wanted_);
                break;
            case 12:
                if (data == 1 || data == 2) {
                    model_.release(data == 1, powered(), wanted_);
                }
                break;
            default:
                break;
        }
        // The module transmits while the routine runs: its transmissions are checked in order
        // with the model's after every delivery.
        pendingCheck_ = true;
    }

    void observed(const TraceEntry& entry) {
        if (entry.service == "dispatch") {
            if (pendingCheck_) {
                check();
            }
            delivered(entry);
        } else if (entry.service == "SimConnect_TransmitClientEvent") {
            FUZZ_CHECK(entry.args.size() == 6, "a transmission without its six arguments");
            FUZZ_CHECK(
                entry.args[1] == "0" && entry.args[4] == "1900000000" && entry.args[5] == "16",
                "a transmission not to the user's aircraft at the standard priority: " +
                    formatTraceEntry(entry));
            sent_.push_back(
                {static_cast<uint32_t>(std::stoul(entry.args[2])),
                 static_cast<int32_t>(static_cast<uint32_t>(std::stoul(entry.args[3])))});
        }
    }

    void check() {
        pendingCheck_ = false;
        trimmodel::Transmissions wanted;
        wanted.swap(wanted_);
        std::string text;
        for (const trimmodel::Transmission& t : sent_) {
            text += " " + std::to_string(t.clientEvent) + ":" + std::to_string(t.value);
        }
        text += " ; the law gives";
        for (const trimmodel::Transmission& t : wanted) {
            text += " " + std::to_string(t.clientEvent) + ":" + std::to_string(t.value);
        }
        FUZZ_CHECK(sent_ == wanted, "the module transmitted" + text);
        sent_.clear();
        // No service has run since the start's notification was delivered.
        FUZZ_CHECK(!startNotified_ || restorePending == 1,
                   "the simulation's start left no restore pending");
        startNotified_ = false;
    }

    FuzzBytes& input_;
    LinkedModule module_;
    LinkedGauge* gauge_ = nullptr;
    trimmodel::TrimLawModel model_;
    trimmodel::Transmissions wanted_;  // what the model sent since the last check, in order
    std::deque<Message> expected_;
    trimmodel::Transmissions sent_;
    double busVariable_ = 0.0;
    bool busUnwritten_ = false;
    bool refuseOpens_ = false;
    bool connected_ = false;  // the module holds an open connection
    bool pendingCheck_ = false;
    bool startNotified_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static ScratchFolder scratch("simconnect-messages");
    scratch.empty();
    FuzzBytes input(data, size);
    Run run(input);
    run.play();
    return 0;
}
