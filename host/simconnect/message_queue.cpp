// The simulator's message queue. Messages wait in one queue, in the order sent, and reach the
// clients' dispatch routines only when the simulator runs its message loop, which the host does
// between the module's calls. A message sent while a routine runs goes out in the same loop; a
// connection with no routine yet keeps its messages, in order, for a later loop.
#include "host/simconnect/message_queue.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/simconnect/call_record.h"
#include "host/simconnect/connections.h"
#include "host/simconnect/stand_in_observer.h"
#include "platform/simconnect.h"

using namespace stand_in;

namespace {

// A message loop that keeps finding new messages is a client answering itself without end.
constexpr std::size_t kMostDeliveriesPerLoop = 100000;

struct Message {
    uintptr_t connection;
    std::vector<uint8_t> bytes;
    uint32_t size;
};

struct Messages {
    std::deque<Message> queue;
};

}  // namespace

namespace QN_STAND_IN_INTERNAL stand_in {

void queueMessage(uintptr_t connection, const void* bytes, uint32_t size) {
    const auto* first = static_cast<const uint8_t*>(bytes);
    instance<Messages>().queue.push_back(
        {connection, std::vector<uint8_t>(first, first + size), size});
}

void queueEvent(uintptr_t connection, uint32_t group, uint32_t clientEvent, uint32_t data) {
    SIMCONNECT_RECV_EVENT event{};
    event.header = {sizeof event, 1, simconnect::kRecvIdEvent};
    event.uGroupID = group;
    event.uEventID = clientEvent;
    event.dwData = data;
    queueMessage(connection, &event, sizeof event);
}

void forgetMessages() {
    instance<Messages>().queue.clear();
}

}  // namespace stand_in

extern "C" {

simconnect::Result QN_STDCALL SimConnect_CallDispatch(simconnect::Handle handle,
                                                      simconnect::DispatchProc dispatch,
                                                      void* context) {
    std::vector<std::string> args = {
        handleText(handle), pointerArg(reinterpret_cast<void*>(dispatch)), pointerArg(context)};
    Connection* connection = connectionFor(handle);
    if (connection == nullptr) {
        return record("SimConnect_CallDispatch", args, kFail, kNotOpen);
    }
    if (dispatch == nullptr) {
        return record("SimConnect_CallDispatch", args, kInvalidArgument, "no dispatch routine");
    }
    connection->dispatch = dispatch;
    connection->context = context;
    return record("SimConnect_CallDispatch", args, simconnect::kOk,
                  "the connection's messages go to the routine from the next message loop on");
}

void standInQueueMessage(const void* bytes, uint32_t size) {
    for (const Connection& connection : openConnections()) {
        queueMessage(connection.number, bytes, size);
    }
}

std::size_t standInDeliverMessages() {
    // The simulator's own loop: no client call reaches it, so it never runs inside a routine it
    // called.
    Messages& waiting = instance<Messages>();
    std::size_t delivered = 0;
    std::deque<Message> kept;
    while (!waiting.queue.empty() && delivered < kMostDeliveriesPerLoop) {
        Message message = std::move(waiting.queue.front());
        waiting.queue.pop_front();
        Connection* connection = connectionNumbered(message.connection);
        if (connection == nullptr) {
            continue;  // closed: its messages went with it
        }
        if (connection->dispatch == nullptr) {
            kept.push_back(std::move(message));
            continue;
        }
        // What the header holds of its kind; a message too short for one reads as zero bytes
        // there.
        SIMCONNECT_RECV header{};
        std::copy_n(message.bytes.begin(), std::min<std::size_t>(sizeof header, message.size),
                    reinterpret_cast<uint8_t*>(&header));
        std::string what = message.size <= offsetof(SIMCONNECT_RECV, dwID) ? "no kind"
                           : header.dwID == simconnect::kRecvIdOpen        ? "open"
                           : header.dwID == simconnect::kRecvIdEvent       ? "event"
                           : header.dwID == simconnect::kRecvIdException
                               ? "exception"
                               : "kind " + number(header.dwID);
        std::vector<std::string> args = {connectionText(message.connection), what,
                                         number(message.size) + " bytes"};
        if (header.dwID == simconnect::kRecvIdEvent &&
            message.size >= sizeof(SIMCONNECT_RECV_EVENT)) {
            SIMCONNECT_RECV_EVENT event{};
            std::memcpy(&event, message.bytes.data(), sizeof event);
            args.push_back("group " + (event.uGroupID == simconnect::kUnused
                                           ? std::string("none")
                                           : number(event.uGroupID)));
            args.push_back("event " + number(event.uEventID));
            args.push_back("data " + number(event.dwData));
        }
        observe("dispatch", args, "", "");
        simconnect::DispatchProc routine = connection->dispatch;
        void* context = connection->context;
        // Exactly the bytes delivered, in an allocation of their own: a routine that reads past
        // them reads past its end, where the sanitizers see it. Even a message of no bytes comes
        // as a pointer to where its bytes would be, never a null one, as the simulator hands a
        // routine its receive buffer.
        auto exact = std::make_unique<uint8_t[]>(message.size);
        std::copy_n(message.bytes.begin(), message.size, exact.get());
        routine(reinterpret_cast<SIMCONNECT_RECV*>(exact.get()), message.size, context);
        ++delivered;
    }
    for (Message& message : kept) {
        waiting.queue.push_back(std::move(message));
    }
    return delivered;
}

std::size_t standInPendingMessages() {
    return instance<Messages>().queue.size();
}
}
