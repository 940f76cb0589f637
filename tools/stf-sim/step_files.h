// The files a step can change. During a step only the module writes, and only the aircraft's
// state file: `Vornal\TK247\`, the title, `.qnst` (a symbolic link at its end followed, as the
// save follows it), which a save replaces through a temporary file of its own in one of the slots
// beside it, removing a killed save's leftover from the slot it comes to. The runner looks at
// those alone, so that a step costs the same, and the runner opens no other file, however many the
// working folder holds; each is opened, read and closed at once, never held across a step.
#pragma once

#include <optional>
#include <string>

#include "tools/stf-sim/scenario_files.h"

// What the files that a step of the aircraft with this title can change hold now, by the names the
// folder's listing gives them: the state file, the file a link there names, and its temporary
// files up to the first slot with nothing there, where a save would take its own. After the step,
// given the look from before it, every file seen then is looked at again, so that one removed
// shows.
WorkingFiles lookAtStepFiles(const std::optional<std::string>& title,
                             const WorkingFiles* before = nullptr);
