// What the stand-in's rooms share among themselves stays out of the library's exports, so that
// the library shows only the simulator's calls and the host's face. The .def file picks the
// DLL's exports; elsewhere symbol visibility does. Every opening of the namespace carries it, as
// clang keeps a visibility only for the declarations inside the opening that names it.
#pragma once

#define QN_STAND_IN_INTERNAL [[gnu::visibility("hidden")]]

namespace QN_STAND_IN_INTERNAL stand_in {

// The one instance of a room's state in the simulator's process, made when first used.
template <typename State>
State& instance() {
    static State state;
    return state;
}

}  // namespace stand_in
