// The game: boots the engine against the data folder and runs the main loop in a window when a
// display is there, headless otherwise or with --headless, until the game quits or the frame
// budget is spent.
#include <iostream>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "engine/Engine.h"
#include "engine/window/GameWindow.h"
#include "game/headless/InputScript.h"
#include "scenes/InputCommands.h"
#include "scenes/StartupScene.h"

// Reads the options, registers scenes and script commands, opens a window if it can, loads scene 0
// and then takes one of three paths: the input script, windowed frames or headless steps. The
// window variable is shared by reference with the shot command, the script's frame driver and the
// closing helper, so each sees whether a window exists at the time it runs. The exit status is 0
// for a completed run, 1 for a failed script or an unsaved screenshot and 2 for bad options or an
// unreadable script.
int main(int argc, char** argv) {
    CLI::App app("The city-bus game.", "citybus");
    app.set_help_flag("-h,--help", "this text");
    bool headless = false;
    app.add_flag("--headless", headless, "run without a window (also when there is no display)");
    std::string input;
    app.add_option("--input", input, "play the input script FILE (docs/input-script.md), then stop")->type_name("FILE");
    std::string framesText;
    app.add_option("--frames", framesText,
                   "frames to run at 60 per second (headless default 600; a window runs until it is closed)")
        ->check(CLI::Validator(
            [](const std::string& text) {
                // Eighteen digits give at most 999999999999999999, which fits a long long, so the
                // later std::stoll cannot overflow. A minus sign is not a digit, so "-5" is
                // refused, and so is an empty value. CLI11 takes an empty returned string as
                // acceptance.
                const bool digits = !text.empty() && text.size() <= 18 &&
                                    text.find_first_not_of("0123456789") == std::string::npos;
                return digits ? std::string() : "a whole number of frames, 0 or more, was expected";
            },
            "N"))
        ->type_name("N");
    std::string shot;
    app.add_option("--shot", shot, "in a window: write the frame presented after the run as PNG, then stop")
        ->type_name("FILE");
    bool frameTimes = false;
    app.add_flag("--frame-times", frameTimes, "in a window: print step, draw and frame times every 60 frames");
    bool showVersion = false;
    app.add_flag("--version", showVersion, "print the game's version and stop");
    std::string dataDir;
    app.add_option("--data-dir", dataDir,
                   "the persistent data folder (default $CITYBUS_DATA_DIR, or citybus-data in the current folder "
                   "when that is unset)")
        ->type_name("DIR");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        std::cerr << "citybus: " << e.what() << "\n\n" << app.help();
        return 2;
    }
    if (showVersion) {
        std::cout << engine::Application::version << "\n";
        return 0;
    }
    // The -1 cannot collide with a typed value, because the validator lets no minus sign through.
    // An explicit 0 stays 0 and runs no frames.
    long long frames = framesText.empty() ? -1 : std::stoll(framesText);  // -1: headless 600, a window until closed
    // Set ahead of the first log line, which prints the folder, and ahead of the scenes, so they
    // all see the chosen path.
    if (!dataDir.empty()) engine::Application::SetPersistentDataPath(dataDir);

    engine::Debug::Log("citybus " + engine::Application::version + " data folder " +
                       engine::Application::persistentDataPath());
    scenes::RegisterScenes();
    scenes::RegisterInputCommands();
    std::unique_ptr<engine::GameWindow> window;  // opened after the script is read, so a bad one opens nothing
    game::InputScript::Register("shot", "shot FILE", "writes the next presented frame as PNG (needs a window)",
                                [&window](const game::ScriptCommand& cmd, game::InputScript&) -> game::InputScript::Step {
                                    if (cmd.args.size() != 1) throw game::ScriptError("shot needs one FILE");
                                    std::string path = cmd.args[0];
                                    // The step keeps its own path and asked flag between calls.
                                    // Its first call requests the picture and reports Running, and
                                    // the next reports Done, which leaves a turn in between for a
                                    // frame to be presented.
                                    return [&window, path, asked = false]() mutable {
                                        if (!window) return game::StepStatus::Failed("no window: screenshots need a display");
                                        if (!asked) {
                                            window->RequestScreenshot(path);
                                            asked = true;
                                            return game::StepStatus::Running();
                                        }
                                        return game::StepStatus::Done();
                                    };
                                });
    game::InputScript script(std::cout);
    if (!input.empty()) {
        try {
            script.LoadFile(input);
        } catch (const game::ScriptError& e) {
            std::cerr << "citybus: " << e.what() << "\n";
            // A plain return is enough here, since no window has been opened and no scene loaded
            // yet.
            return 2;
        }
    }
    if (!headless) {
        std::string why;
        window = engine::GameWindow::Open({.printFrameTimes = frameTimes}, &why);
        // A window that cannot be opened is not an error: the pointer stays null and the run goes
        // on down the headless path.
        if (!window) std::cerr << "citybus: " << why << "; running headless\n";
    }
    // The driver looks at the local window variable on every call, so it must not be called once
    // finish has reset that variable.
    if (window) game::InputScript::frameDriver = [&window] { window->Frame(); };
    // Whatever the run left (objects, suspended routines) is destroyed before exit, window first.
    const auto finish = [&window](int status) {
        window.reset();
        engine::MainLoop::Reset();
        return status;
    };
    engine::SceneManager::LoadScene(0);
    // A script decides the length of the run itself, so --frames and --shot have no effect beside
    // --input.
    if (!input.empty()) return finish(script.Run() ? 0 : 1);
    if (window) {
        // Without this, --shot alone would keep the window running until it is closed before
        // taking its picture.
        if (!shot.empty() && frames < 0) frames = 1;
        for (long long f = 0; (frames < 0 || f < frames) && !engine::Application::QuitRequested(); ++f)
            if (!window->Frame()) break;
        if (!shot.empty()) {
            // The picture shows one step beyond the budget: --frames 10 with --shot makes up to 10
            // Frame calls, then one more Step and Draw, and saves that drawing.
            engine::MainLoop::Step();
            window->Draw();
            if (!window->SaveScreenshot(shot)) return finish(1);
            std::cout << "citybus: wrote " << shot << "\n";
        }
        engine::Debug::Log("citybus stopped after " + std::to_string(engine::Time::frameCount) + " frames");
        return finish(0);
    }
    // Nobody can close a headless run, so it needs a finite default; 600 frames are 10 seconds at
    // 60 per second.
    if (frames < 0) frames = 600;
    for (long long f = 0; f < frames && !engine::Application::QuitRequested(); ++f) engine::MainLoop::Step();
    engine::Debug::Log("citybus stopped after " + std::to_string(engine::Time::frameCount) + " frames");
    return finish(0);
}
