// The scenario commands for recorded runs, `record` and `replay` (ScenarioReplay.hpp).
#include "app/scenario/ScenarioReplay.hpp"
#include "app/scenario/Script.hpp"

namespace tb::scenario {

namespace {

// Only the text is passed on, so a quoted "stop" means the same as a bare one.
std::vector<std::string> words(const Line& l) {
    std::vector<std::string> w;
    for (const Token& t : l.args) w.push_back(t.text);
    return w;
}

// The text assigned to `err` is also the verdict: empty lets the line load.
bool parseRecord(Line& l, std::string& err) { return (err = ScenarioReplay::checkRecord(words(l))).empty(); }
bool parseReplay(Line& l, std::string& err) { return (err = ScenarioReplay::checkReplay(words(l))).empty(); }

// fail() records the error first, then the comma yields Status::Failed, which makes step() stop.
Status runRecord(ScenarioRunner& r, const Line& l) {
    if (std::string err = ScenarioReplay::record(r.engine(), words(l)); !err.empty())
        return r.fail(l, err), Status::Failed;
    return Status::Done;
}

Status runReplay(ScenarioRunner& r, const Line& l) {
    if (std::string err = ScenarioReplay::replay(r.engine(), words(l)); !err.empty())
        return r.fail(l, err), Status::Failed;
    return Status::Done;
}

// Exactly one argument each, checked before the parse functions run.
const Command kCommands[] = {
    {"record", 1, 1, parseRecord, runRecord},
    {"replay", 1, 1, parseReplay, runReplay},
};

}  // namespace

// The span points at a static array, so it stays valid for the whole run.
std::span<const Command> recordingCommands() { return kCommands; }

}  // namespace tb::scenario
