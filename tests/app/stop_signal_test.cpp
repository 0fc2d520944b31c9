// stop_signal_test.cpp: SIGINT and SIGTERM end the built game promptly, while it loads and while it runs.
#include "app/stop_signal.h"
#include "game_runner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using namespace game_test;
namespace fs = std::filesystem;

namespace
{

// The game as a child of this test, its output going to a file; it is killed if a test leaves it running.
class GameProcess
{
  public:
    GameProcess(const fs::path& workingDir, std::vector<std::string> args, const fs::path& output)
    {
        args.insert(args.begin(), GLOAMREACH_GAME_EXECUTABLE);
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const fs::path previous = fs::current_path();
        fs::current_path(workingDir); // posix_spawn has no portable chdir action
        if (posix_spawn(&pid, GLOAMREACH_GAME_EXECUTABLE, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        fs::current_path(previous);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~GameProcess()
    {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool Started() const
    {
        return pid > 0;
    }
    pid_t Pid() const
    {
        return pid;
    }
    void Send(int signal) const
    {
        kill(pid, signal);
    }

    // The wait status once the game has ended, or nothing if it still runs after `patience`.
    std::optional<int> WaitForEnd(std::chrono::seconds patience)
    {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        for (;;)
        {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                return status;
            }
            if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

  private:
    pid_t pid = -1;
};

// Waits until the game has used `cpu` of processor time: far more than loading takes, so it then runs its frames
// (headless they run back to back, one core busy).
bool WaitForCpuTime(pid_t pid, std::chrono::milliseconds cpu, std::chrono::seconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    for (;;)
    {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        std::istringstream fields(line.substr(line.rfind(')') + 2)); // after the command name
        std::string field;
        long long user = 0, system = 0;
        for (int index = 3; index <= 15 && fields >> field; ++index)
        {
            if (index == 14) user = std::stoll(field);
            if (index == 15) system = std::stoll(field);
        }
        if ((user + system) * 1000 / ticksPerSecond >= cpu.count()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

class StopSignal : public ScratchFolderTest
{
};

} // namespace

// The state dump goes to a pipe nobody reads, so start-up waits in the probe of its output files, as any writer to a
// pipe waits for a reader, with the stop handlers already in place. (A pipe given as a file to read, such as the
// sheet, is refused outright instead.)
TEST_F(StopSignal, EndsTheGameWhileItLoads)
{
    for (const int signal : {SIGTERM, SIGINT})
    {
        const fs::path pipe = scratch / ("state" + std::to_string(signal) + ".json");
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

        GameProcess game(GLOAMREACH_BUILD_DIR, {"--headless", "--frames", "5", "--dump-state", pipe.string()},
                         scratch / "output.txt");
        ASSERT_TRUE(game.Started());
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // well into start-up: the pipe blocks it
        game.Send(signal);
        const std::optional<int> status = game.WaitForEnd(std::chrono::seconds(20));
        ASSERT_TRUE(status.has_value()) << "the game ignored signal " << signal << " while loading";
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << signal;
    }
}

// In the frame loop the first signal quits normally (the state dump is written), and the game then ends by it.
TEST_F(StopSignal, FirstSignalInTheFrameLoopQuitsNormally)
{
    for (const int signal : {SIGTERM, SIGINT})
    {
        const fs::path state = scratch / ("state" + std::to_string(signal) + ".json");
        GameProcess game(GLOAMREACH_BUILD_DIR, {"--headless", "--dump-state", state.string()}, scratch / "output.txt");
        ASSERT_TRUE(game.Started());
        ASSERT_TRUE(WaitForCpuTime(game.Pid(), std::chrono::milliseconds(1500), std::chrono::seconds(60)));
        game.Send(signal);
        const std::optional<int> status = game.WaitForEnd(std::chrono::seconds(20));
        ASSERT_TRUE(status.has_value()) << "the game ignored signal " << signal << " in its frame loop";
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == signal) << signal;
        ASSERT_TRUE(fs::exists(state)) << "the game did not shut down normally";
        EXPECT_GT(ReadJson(state)["frames"].get<int>(), 0);
    }
}

TEST(StopSignalDeathTest, BeforeTheFrameLoopASignalEndsTheProgramAtOnce)
{
    EXPECT_EXIT(
        {
            CatchStopSignals();
            raise(SIGTERM);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

TEST(StopSignalDeathTest, InTheFrameLoopTheFirstSignalAsksAndTheSecondEnds)
{
    EXPECT_EXIT(
        {
            CatchStopSignals();
            DeferStopSignals();
            raise(SIGINT);
            if (ReceivedStopSignal() != SIGINT) std::_Exit(3);
            raise(SIGTERM);
            std::_Exit(4);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}
