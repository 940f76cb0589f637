/*
 * Plays a scenario against the module in a temporary folder and hands each finished line to a
 * reader, together with what the module sent during it. The runner reports recorded calls and line
 * ends to a watcher, which gathers transmissions and key events and empties both lists after each
 * line, while the event mapping stays for the whole run. The reader therefore sees lines before
 * the outcome is known, and what it gathered counts only if playForPicture then returns true.
 */
#include "tools/stf-sim/picture_run.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <system_error>
#include <utility>

#include "tools/stf-sim/fresh_folder.h"
#include "tools/stf-sim/scenario_runner.h"

namespace fs = std::filesystem;

namespace {

// The runner's messages, for a program of another name: without stf-sim's prefix or the last
// line end.
std::string runnerMessages(const std::string& text) {
    std::string messages;
    std::size_t begin = 0;
    while (begin < text.size()) {
        // Without a final line end, find gives npos, which the minimum turns into the text's size.
        // The last line is then taken whole, and end + 1 ends the loop.
        std::size_t end = std::min(text.find('\n', begin), text.size());
        std::string line = text.substr(begin, end - begin);
        const std::string prefix = "stf-sim: ";
        if (line.compare(0, prefix.size(), prefix) == 0) {
            line.erase(0, prefix.size());
        }
        messages += (messages.empty() ? "" : "\n") + line;
        begin = end + 1;
    }
    return messages;
}

// Follows the run: the module's own mapping of client events to simulator events, per
// connection, and what each line sent through it and as key events.
class PictureWatcher : public RunWatcher {
  public:
    explicit PictureWatcher(const LineReader& reader) : reader_(reader) {}

    void call(const TraceEntry& entry) override {
        const std::vector<std::string>& args = entry.args;
        if (entry.service == "SimConnect_MapClientEventToSimEvent" && args.size() == 3) {
            // Keyed by connection and client event as the trace writes them, so two connections
            // may use the same event number. Mapping a pair again replaces its name.
            mapped_[{args[0], args[1]}] = unquoted(args[2]);
        } else if (entry.service == "SimConnect_TransmitClientEvent" && args.size() == 6) {
            auto found = mapped_.find({args[0], args[2]});
            std::optional<uint32_t> value = parseWord32(args[3]);
            // The trace holds the value as an unsigned 32-bit word, and the cast brings back its
            // sign: 4294950913 becomes -16383. A word that can't be parsed counts as 0.
            transmissions_.push_back(
                {found == mapped_.end() ? "client event " + args[2] : found->second,
                 static_cast<int32_t>(value.value_or(0))});
        } else if (entry.service == "trigger_key_event" && args.size() == 2) {
            keyEvents_.push_back(
                {parseWord32(args[0]).value_or(0), parseWord32(args[1]).value_or(0)});
        }
    }

    void lineDone(const ScenarioLine& line, PanelHost& host) override {
        // The reader gets references to the two lists, which are emptied as soon as it returns, so
        // it must copy what it wants to keep.
        reader_({line, transmissions_, keyEvents_, host});
        transmissions_.clear();
        keyEvents_.clear();
    }

  private:
    static std::string unquoted(const std::string& text) {
        bool quotedText = text.size() >= 2 && text.front() == '"' && text.back() == '"';
        return quotedText ? text.substr(1, text.size() - 2) : text;
    }

    // Held by reference: the reader must outlive the watcher.
    const LineReader& reader_;
    std::map<std::pair<std::string, std::string>, std::string> mapped_;
    std::vector<Transmission> transmissions_;
    std::vector<KeyEventSent> keyEvents_;
};

}  // namespace

bool playForPicture(const std::string& modulePath, const std::vector<ScenarioLine>& lines,
                    const LineReader& reader, std::string& problem) {
    fs::path folder = freshFolder();
    if (folder.empty()) {
        problem = "can't make a working folder in the temporary directory";
        return false;
    }
    std::error_code failed;
    fs::path previous = fs::current_path(failed);
    fs::current_path(folder, failed);
    if (failed) {
        problem = "can't work in " + folder.string() + ": " + failed.message();
        removeFolder(folder);
        return false;
    }
    std::ostringstream verdicts;
    std::ostringstream errors;
    bool carriedOut = false;
    int failures = 0;
    {
        // The watcher is declared before the runner that points to it, so it is destroyed after
        // it. The inner block ends both before the folder is left and removed.
        PictureWatcher watcher(reader);
        ScenarioRunner runner(modulePath, verdicts, errors, TraceLevel::Verdicts);
        runner.watch(&watcher);
        carriedOut = runner.run(lines);
        failures = runner.failures();
    }
    // Step out before removing: some platforms refuse to delete a process's current directory.
    fs::current_path(previous, failed);
    removeFolder(folder);
    if (!carriedOut) {
        problem = errors.str().empty() ? "the scenario stopped at an error"
                                       : runnerMessages(errors.str());
        return false;
    }
    if (failures > 0) {
        problem = std::to_string(failures) + " of the scenario's expectations failed:\n" +
                  runnerMessages(verdicts.str());
        return false;
    }
    return true;
}

std::vector<ScenarioLine> scenarioLines(const std::string& name,
                                        const std::vector<std::string>& texts) {
    std::vector<ScenarioLine> lines;
    int number = 0;
    for (const std::string& text : texts) {
        ScenarioLine line{name, ++number, text, {}, {}};
        std::string problem;
        if (splitWords(text, line.words, line.quoted, problem) && !line.words.empty()) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

std::vector<int32_t> valuesSent(const std::vector<Transmission>& transmissions,
                                const std::string& simEvent) {
    std::vector<int32_t> values;
    for (const Transmission& transmission : transmissions) {
        if (transmission.simEvent == simEvent) {
            values.push_back(transmission.value);
        }
    }
    return values;
}
