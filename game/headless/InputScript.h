#pragma once
// The player's hands on a machine without a screen: a script of commands, one a line, that
// taps, types and waits on the running game and prints what a player would see. The command
// set is open: any module registers its own commands (see docs/input-script.md for the list).
//
//   game::InputScript script(std::cout);
//   script.LoadFile("play.script");          // ScriptError on an unknown command or bad quoting
//   bool ok = script.Run();                   // steps frames until the script ends or a step fails
//
// Frames advance at most one per millisecond of real time, so answers of real servers arrive
// while the game runs. `wait` counts game seconds; the time limits of the `until-` commands and
// of taps waiting for their target count real seconds.
#include <functional>
#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace game {

class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One line: the command word and its arguments, split at blanks; "double quotes" keep blanks
// together and \" is a quote inside them.
struct ScriptCommand {
    std::string name;
    std::vector<std::string> args;
    int line = 0;
    std::string text;  // the line as written

    // The arguments from `first` on, joined by single blanks (for texts typed unquoted).
    std::string Rest(size_t first) const;
};

struct StepStatus {
    enum class State { Running, Done, Failed };
    State state = State::Running;
    std::string message;

    static StepStatus Running() { return {}; }
    static StepStatus Done() { return {State::Done, {}}; }
    static StepStatus Failed(std::string why) { return {State::Failed, std::move(why)}; }
};

class InputScript {
public:
    // Polled once per frame, first right after it is made, until it no longer answers Running.
    using Step = std::function<StepStatus()>;
    // Makes the step of one command; throws ScriptError for arguments it cannot use.
    using Factory = std::function<Step(const ScriptCommand&, InputScript&)>;

    struct CommandInfo {
        std::string usage;  // "tap PATH"
        std::string help;   // one line
        Factory factory;
    };

    // A later registration of the same name replaces the earlier one.
    static void Register(const std::string& name, std::string usage, std::string help, Factory factory);
    static const std::map<std::string, CommandInfo>& Commands();

    // Advances one frame while a script runs. Unset, the script steps the main loop and pauses a
    // moment; a window sets it to present a frame.
    static inline std::function<void()> frameDriver;

    // Default time limit, in real seconds, of commands that wait for something.
    static constexpr double kDefaultLimitSeconds = 15;
    // How long tap, type and select wait for their target to be shown and usable.
    static inline double widgetLimitSeconds = kDefaultLimitSeconds;

    explicit InputScript(std::ostream& out);

    // Blank lines and lines starting with # are skipped. Arguments are checked here, so a bad
    // script fails before anything runs.
    void Load(const std::string& text);
    void LoadFile(const std::string& path);
    const std::vector<ScriptCommand>& commands() const { return commands_; }

    // Runs every command in order, echoing each as "> line". A failed step prints
    // "FAILED (line N) <command>: <why>" and the screen, and ends the run. True when all passed.
    bool Run();

    std::ostream& out() { return out_; }

    // What a player sees: the loaded scenes and every shown widget with its text.
    static std::string Screen();
    // The active object at a hierarchy path whose first step names a root object of any
    // loaded scene (those kept across loads included); nullptr when there is none.
    static engine::GameObject* FindActive(const std::string& path);
    // Seconds of real time since some fixed point.
    static double RealNow();

    // Steps for commands that wait on a condition.
    static Step Until(std::function<bool()> done, double limitSeconds, std::function<std::string()> why);

    // Parses "SECONDS"; throws ScriptError naming the command otherwise.
    static double ParseSeconds(const ScriptCommand& cmd, size_t index, double fallback);

private:
    static ScriptCommand Parse(const std::string& line, int number);
    static void RegisterBuiltins();

    std::ostream& out_;
    std::vector<ScriptCommand> commands_;
    std::vector<Step> steps_;
};

}  // namespace game
