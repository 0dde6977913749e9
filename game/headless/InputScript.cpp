#include "game/headless/InputScript.h"

#include <chrono>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <thread>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Finger.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UITree.h"

namespace game {

using namespace engine;

namespace {

std::map<std::string, InputScript::CommandInfo>& Registry() {
    static std::map<std::string, InputScript::CommandInfo> registry;
    return registry;
}

// Real time the frame loop waits between frames, so servers on other threads get a turn.
constexpr auto kFramePause = std::chrono::milliseconds(1);

std::string LoadedScenes() {
    std::string names;
    for (int i = 0; i < SceneManager::sceneCount(); ++i) {
        if (!names.empty()) names += ", ";
        names += SceneManager::GetSceneAt(i).name();
    }
    return names;
}

bool SceneLoaded(const std::string& name) {
    for (int i = 0; i < SceneManager::sceneCount(); ++i)
        if (SceneManager::GetSceneAt(i).name() == name) return true;
    return false;
}

// Why a path does not lead to something the player can use, for the failure line.
std::string WhyNotUsable(const std::string& path) {
    std::string head = path.substr(0, path.find('/'));
    GameObject* root = nullptr;
    for (GameObject* go : World::Get().AllGameObjects(true))
        if (!go->transform()->parent() && go->name == head) root = go;
    if (!root) return "no root object named \"" + head + "\"";
    std::string rest = path.size() > head.size() ? path.substr(head.size() + 1) : "";
    GameObject* at = FindChild(root, rest);
    if (!at) return "nothing at \"" + path + "\"";
    if (!at->activeInHierarchy()) return "\"" + path + "\" is not shown";
    return "\"" + path + "\" cannot be used now";
}

// Whether a finger can reach `go` (the object at `path`); else why not, for the failure line.
bool InReach(GameObject* go, const std::string& path, std::string& why) {
    Reach reach = Finger::At(go);
    if (reach.reached) return true;
    why = "\"" + path + "\" " + (reach.why.starts_with("covered") ? "is " : "cannot be reached: ") + reach.why;
    return false;
}

// The shown, usable widget at `path` that a finger can reach; else none, with the reason in `why`.
template <class Widget>
Widget* ReachableWidget(const std::string& path, std::string& why) {
    GameObject* go = InputScript::FindActive(path);
    auto* w = go ? go->GetComponent<Widget>() : nullptr;
    if (!w || !w->CanBeUsed()) {
        why = WhyNotUsable(path);
        return nullptr;
    }
    return InReach(go, path, why) ? w : nullptr;
}

// Waits (real time) for the widget at `path` to be usable and within a finger's reach, taps it
// and then acts on it once.
template <class Widget>
InputScript::Step OnWidget(const ScriptCommand& cmd, std::function<std::string(Widget&)> act) {
    std::string path = cmd.args.at(0);
    auto start = std::make_shared<double>(-1);
    return [path, start, act]() -> StepStatus {
        if (*start < 0) *start = InputScript::RealNow();
        std::string why;
        if (Widget* w = ReachableWidget<Widget>(path, why)) {
            if (!Finger::Tap(w->gameObject(), &why)) return StepStatus::Failed("\"" + path + "\": " + why);
            std::string error = act(*w);
            return error.empty() ? StepStatus::Done() : StepStatus::Failed(error);
        }
        if (InputScript::RealNow() - *start > InputScript::widgetLimitSeconds) return StepStatus::Failed(why);
        return StepStatus::Running();
    };
}

void NeedArgs(const ScriptCommand& cmd, size_t least, size_t most) {
    if (cmd.args.size() < least || cmd.args.size() > most)
        throw ScriptError("line " + std::to_string(cmd.line) + ": usage: " + InputScript::Commands().at(cmd.name).usage);
}

}  // namespace

std::string ScriptCommand::Rest(size_t first) const {
    std::string out;
    for (size_t i = first; i < args.size(); ++i) {
        if (i > first) out += ' ';
        out += args[i];
    }
    return out;
}

void InputScript::Register(const std::string& name, std::string usage, std::string help, Factory factory) {
    Registry()[name] = CommandInfo{std::move(usage), std::move(help), std::move(factory)};
}

const std::map<std::string, InputScript::CommandInfo>& InputScript::Commands() {
    RegisterBuiltins();
    return Registry();
}

InputScript::InputScript(std::ostream& out) : out_(out) { RegisterBuiltins(); }

double InputScript::RealNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

GameObject* InputScript::FindActive(const std::string& path) {
    std::string head = path.substr(0, path.find('/'));
    std::string rest = path.size() > head.size() ? path.substr(head.size() + 1) : "";
    for (GameObject* go : World::Get().AllGameObjects(false)) {
        if (go->transform()->parent() || go->name != head || go->destroyQueued()) continue;
        GameObject* at = FindChild(go, rest);
        if (at && at->activeInHierarchy() && !at->destroyQueued()) return at;
    }
    return nullptr;
}

std::string InputScript::Screen() {
    return "scenes: " + LoadedScenes() + "\n" + UIDump();
}

InputScript::Step InputScript::Until(std::function<bool()> done, double limitSeconds,
                                     std::function<std::string()> why) {
    auto start = std::make_shared<double>(-1);
    return [=]() -> StepStatus {
        if (*start < 0) *start = RealNow();
        if (done()) return StepStatus::Done();
        if (RealNow() - *start > limitSeconds) return StepStatus::Failed(why());
        return StepStatus::Running();
    };
}

double InputScript::ParseSeconds(const ScriptCommand& cmd, size_t index, double fallback) {
    if (index >= cmd.args.size()) return fallback;
    const std::string& s = cmd.args[index];
    try {
        size_t used = 0;
        double v = std::stod(s, &used);
        if (used == s.size() && v >= 0) return v;
    } catch (const std::exception&) {
    }
    throw ScriptError("line " + std::to_string(cmd.line) + ": \"" + s + "\" is not a number of seconds");
}

ScriptCommand InputScript::Parse(const std::string& line, int number) {
    ScriptCommand cmd;
    cmd.line = number;
    cmd.text = line;
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                word += line[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == '"') {
            quoted = inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) words.push_back(std::exchange(word, {}));
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) throw ScriptError("line " + std::to_string(number) + ": a quote is not closed");
    if (inWord) words.push_back(word);
    cmd.name = words.front();
    cmd.args.assign(words.begin() + 1, words.end());
    return cmd;
}

void InputScript::Load(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        ScriptCommand cmd = Parse(line.substr(first), number);
        auto it = Commands().find(cmd.name);
        if (it == Commands().end())
            throw ScriptError("line " + std::to_string(number) + ": unknown command \"" + cmd.name + "\"");
        steps_.push_back(it->second.factory(cmd, *this));
        commands_.push_back(std::move(cmd));
    }
}

void InputScript::LoadFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw ScriptError("cannot read the input script " + path);
    std::stringstream text;
    text << in.rdbuf();
    Load(text.str());
}

bool InputScript::Run() {
    for (size_t i = 0; i < steps_.size(); ++i) {
        const ScriptCommand& cmd = commands_[i];
        out_ << "> " << cmd.text << "\n";
        out_.flush();
        while (true) {
            StepStatus status = steps_[i]();
            if (status.state == StepStatus::State::Done) break;
            if (status.state == StepStatus::State::Failed) {
                out_ << "FAILED (line " << cmd.line << ") " << cmd.name << ": " << status.message << "\n"
                     << Screen();
                out_.flush();
                return false;
            }
            if (Application::QuitRequested()) {
                out_ << "FAILED (line " << cmd.line << ") " << cmd.name << ": the game quit\n";
                return false;
            }
            if (frameDriver) {
                frameDriver();
            } else {
                MainLoop::Step();
                std::this_thread::sleep_for(kFramePause);
            }
        }
    }
    return true;
}

void InputScript::RegisterBuiltins() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = Registry();
    auto add = [&r](const std::string& name, std::string usage, std::string help, Factory f) {
        if (!r.count(name)) r[name] = CommandInfo{std::move(usage), std::move(help), std::move(f)};
    };

    add("tap", "tap PATH", "taps the shown, usable button or toggle at PATH where a finger would (waits for it)",
        [](const ScriptCommand& cmd, InputScript&) -> Step {
            NeedArgs(cmd, 1, 1);
            std::string path = cmd.args[0];
            auto start = std::make_shared<double>(-1);
            return [path, start]() -> StepStatus {
                if (*start < 0) *start = RealNow();
                std::string why;
                GameObject* go = FindActive(path);
                Selectable* widget = nullptr;
                if (go)
                    for (Selectable* w : {static_cast<Selectable*>(go->GetComponent<Button>()),
                                          static_cast<Selectable*>(go->GetComponent<Toggle>())})
                        if (!widget && w && w->CanBeUsed()) widget = w;
                if (!widget)
                    why = WhyNotUsable(path);
                else if (!InReach(go, path, why))
                    widget = nullptr;
                if (widget) {
                    if (!Finger::Tap(widget->gameObject(), &why)) return StepStatus::Failed("\"" + path + "\": " + why);
                    return StepStatus::Done();
                }
                if (RealNow() - *start > widgetLimitSeconds) return StepStatus::Failed(why);
                return StepStatus::Running();
            };
        });

    add("until-tappable", "until-tappable PATH [SECONDS]",
        "waits until the shown, usable control at PATH is within a finger's reach, nothing in front of it",
        [](const ScriptCommand& cmd, InputScript&) -> Step {
            NeedArgs(cmd, 1, 2);
            std::string path = cmd.args[0];
            double limit = ParseSeconds(cmd, 1, kDefaultLimitSeconds);
            auto why = std::make_shared<std::string>();
            return Until(
                [path, why] {
                    GameObject* go = FindActive(path);
                    auto* widget = go ? go->GetComponent<Selectable>() : nullptr;
                    if (!go || (widget && !widget->CanBeUsed())) {
                        *why = WhyNotUsable(path);
                        return false;
                    }
                    return InReach(go, path, *why);
                },
                limit,
                         [why] { return *why; });
        });

    add("type", "type PATH TEXT", "replaces the text of the input field at PATH, typing TEXT key by key",
        [](const ScriptCommand& cmd, InputScript&) -> Step {
            NeedArgs(cmd, 1, 1000);
            std::string text = cmd.Rest(1);
            return OnWidget<InputField>(cmd, [text](InputField& field) -> std::string {
                field.set_text("");
                field.Type(text);
                field.EndEdit();
                return {};
            });
        });

    add("select", "select PATH OPTION", "picks the option (its text, or #index) of the dropdown at PATH",
        [](const ScriptCommand& cmd, InputScript&) -> Step {
            NeedArgs(cmd, 2, 1000);
            std::string option = cmd.Rest(1);
            return OnWidget<Dropdown>(cmd, [option](Dropdown& d) -> std::string {
                int index = -1;
                if (option.size() > 1 && option[0] == '#') {
                    try {
                        index = std::stoi(option.substr(1));
                    } catch (const std::exception&) {
                        return "\"" + option + "\" is no option index";
                    }
                } else {
                    for (size_t i = 0; i < d.options.size(); ++i)
                        if (d.options[i].text == option) index = static_cast<int>(i);
                }
                if (index < 0 || index >= static_cast<int>(d.options.size()) || !d.Choose(index))
                    return "no option \"" + option + "\"";
                return {};
            });
        });

    add("wait", "wait SECONDS", "lets SECONDS of game time pass",
        [](const ScriptCommand& cmd, InputScript&) -> Step {
            NeedArgs(cmd, 1, 1);
            double seconds = ParseSeconds(cmd, 0, 0);
            auto until = std::make_shared<double>(-1);
            return [seconds, until]() -> StepStatus {
                if (*until < 0) *until = Time::unscaledTime + seconds;
                return Time::unscaledTime >= *until ? StepStatus::Done() : StepStatus::Running();
            };
        });

    add("until-scene", "until-scene NAME [SECONDS]", "waits until the scene NAME is loaded",
        [](const ScriptCommand& cmd, InputScript&) -> Step {
            NeedArgs(cmd, 1, 2);
            std::string name = cmd.args[0];
            return Until([name] { return SceneLoaded(name); }, ParseSeconds(cmd, 1, kDefaultLimitSeconds),
                         [name] { return "scene \"" + name + "\" not loaded; loaded: " + LoadedScenes(); });
        });

    add("until-text", "until-text TEXT [SECONDS]", "waits until a shown label or field holds TEXT",
        [](const ScriptCommand& cmd, InputScript&) -> Step {
            NeedArgs(cmd, 1, 2);
            std::string text = cmd.args[0];
            return Until([text] { return UIDump().find(text) != std::string::npos; },
                         ParseSeconds(cmd, 1, kDefaultLimitSeconds),
                         [text] { return "\"" + text + "\" is not shown"; });
        });

    add("print", "print", "prints what a player sees: scenes, shown panels, their texts, toasts",
        [](const ScriptCommand& cmd, InputScript& script) -> Step {
            NeedArgs(cmd, 0, 0);
            return [&script]() -> StepStatus {
                script.out() << Screen();
                return StepStatus::Done();
            };
        });
}

}  // namespace game
