#pragma once
// The scenario language as the runner holds it: a script's lines read into commands, references
// and conditions once, when it loads. Each section lives in a file of its own in this folder:
//   Numbers.cpp     words, numbers and values, read whole and range-checked
//   References.cpp  objects, components and members named by the script, and finding them live
//   Conditions.cpp  what `expect` and `until` test
//   Commands.cpp    the commands: the table of their names, how each line is read and run
//   RecordingCommands.cpp  record and replay, on ScenarioReplay
// A new command is a row in a command list (see Command below).
#include "app/scenario/ScenarioRunner.hpp"
#include "platform/core/Value.hpp"

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tb {

class Component;
class Engine;
class SceneObject;
struct TypeInfo;

namespace scenario {

inline constexpr double kFrame = 1.0 / 60.0;  // the headless host's frame

// Limits of the script's numbers. A wait longer than these is a mistake, not a test.
inline constexpr long long kMaxFrames = 10'000'000;  // about 46 hours of frames
inline constexpr double kMaxSeconds = 100'000;       // about 28 hours
inline constexpr long long kMaxIndex = 1'000'000;
inline constexpr double kMaxCoordinate = 1e6;
inline constexpr double kMaxTimeScale = 100;

// ---- words and numbers (Numbers.cpp)

struct Token {
    std::string text;
    bool quoted = false;
    bool fromArgument = false;  // holds a script argument's value: data, never a word of the language
};

using Arguments = std::map<std::string, std::string>;

// Splits a line into words and quoted texts ("..." with \" and \\ inside; # starts a comment);
// ${NAME} inside either becomes the argument's value, which stays inside its token whatever it
// holds.
bool tokenize(const std::string& line, const Arguments& args, std::vector<Token>& out, std::string& err);

bool looksNumeric(const std::string& s);
bool isWholeSyntax(const std::string& s);
// A decimal whole number that fits in a long long.
std::optional<long long> wholeNumber(const std::string& s);
std::optional<double> realNumber(const std::string& s);
// A whole number or a number within [lo, hi], or an error naming the range.
bool wholeArg(const Token& t, long long lo, long long hi, long long& out, std::string& err);
bool realArg(const Token& t, double lo, double hi, double& out, std::string& err);
// VALUE: "text", true/false, a 32-bit whole number, a number, or a bare word (a text).
bool parseLiteral(const Token& t, Value& out, std::string& err);

enum class Op { Eq, Ne, Lt, Le, Gt, Ge };
std::optional<Op> parseOp(const std::string& s);
const char* opText(Op op);
// Compares numbers as numbers, everything else by equality only.
bool compare(const Value& a, Op op, const Value& b, std::string& why);

// ---- references (References.cpp)

// What a reference found last time. It is used again while the object lives, in the same number
// of built scenes; a condition does not search the scene every frame.
struct RefCache {
    SceneObject* object = nullptr;
    uint64_t id = 0;
    Component* component = nullptr;
    int scenes = -1;
};

// OBJECT: Path/To/Object | Type.field[index] | VehicleManager.activeVehicle
struct ObjectRef {
    enum class Kind { Path, Held, ActiveVehicle } kind = Kind::Path;
    std::string text;
    const TypeInfo* type = nullptr;  // Held: the live component of this type
    std::string field;
    int index = -1;
    mutable RefCache cache;
};

// TARGET: Type | Type#n | OBJECT#Type | OBJECT#Transform
struct TargetRef {
    enum class Kind { First, Nth, OnObject, TransformOf } kind = Kind::First;
    std::string text;
    const TypeInfo* type = nullptr;
    int n = 0;
    std::shared_ptr<ObjectRef> object;
    mutable RefCache cache;
};

// Process-wide values a script reads as `field NAME OP VALUE`; they need no live component.
using GameValue = Value (*)(const Engine&);

// TARGET.member as `field`, `set`, `call` and `preset` write it.
struct MemberRef {
    std::string text;
    GameValue game = nullptr;  // a process-wide value
    TargetRef target;
    std::string member;
    int index = -1;
    int axis = -1;  // transform readings: 0 x, 1 y, 2 z
};

const TypeInfo* typeNamed(std::string_view s);
bool parseObjectRef(const std::string& s, ObjectRef& out, std::string& err);
bool parseTargetRef(const std::string& s, TargetRef& out, std::string& err);
// `reading`: a member to read (`field`), which may also be a process-wide value or a transform's
// reading; otherwise one to write (`set`, `call`, `preset`).
bool parseMemberRef(const std::string& s, MemberRef& out, bool reading, std::string& err);

// Finding what a reference names in the live engine; null with `why` when there is none.
SceneObject* resolve(Engine& engine, const ObjectRef& ref, std::string& why);
Component* resolve(Engine& engine, const TargetRef& ref, std::string& why);
// The value a member reference reads.
std::optional<Value> read(Engine& engine, const MemberRef& m, std::string& why);

// ---- conditions (Conditions.cpp)

struct Condition {
    enum class Kind {
        Active,
        Inactive,
        Enabled,
        Disabled,
        Playing,
        Text,
        Field,
        Pref,
        PrefAbsent,
        Event,
        Log,
        CountEvent,
        CountLog,
        Scene
    } kind = Kind::Active;
    bool negated = false;
    std::string subject;  // key, event name, substring, scene name
    ObjectRef object;     // active, inactive, text
    TargetRef target;     // enabled, disabled, playing
    MemberRef member;     // field
    Op op = Op::Eq;
    Value value;
    std::string describe;
};

// Reads a condition from the words from `from` on; `used` is how many it took.
bool parseCondition(const std::vector<Token>& words, size_t from, Condition& c, size_t& used, std::string& err);
// Whether it holds now; `why` says why not.
bool check(Engine& engine, const Condition& c, std::string& why);

// ---- lines and commands (Commands.cpp)

struct Command;

// One line of the script as it was read: the command and what its words said.
struct Line {
    int number = 0;
    std::string text;
    const Command* command = nullptr;
    std::vector<Token> args;
    Condition cond{};
    double within = 600;
    long long frames = 0;
    std::vector<double> numbers;
    ObjectRef object;
    MemberRef member;
    Value value;
    std::string name;
};

enum class Status { Done, Wait, Failed };

inline constexpr size_t kAnyArgs = 64;

// One command: its name, how many words follow it, how its line is read when the script loads
// and what it does when it runs. A command that fails calls runner.fail(line, why) and returns
// Failed; one that needs frames to pass returns Wait and is run again before the next frame.
struct Command {
    const char* name;
    size_t minArgs, maxArgs;
    bool (*parse)(Line& line, std::string& err);
    Status (*run)(ScenarioRunner& runner, const Line& line);
};

// The commands of the language, list by list (a file of commands adds its list to findCommand's);
// findCommand looks through them all.
std::span<const Command> runnerCommands();     // Commands.cpp
std::span<const Command> recordingCommands();  // RecordingCommands.cpp: record, replay
const Command* findCommand(const std::string& name);

}  // namespace scenario
}  // namespace tb
