// web_script_test.cpp: scripts/web reads its options and checks its port before it installs or builds anything, so
// these cases cost no build: a taken port is one line, a bad option the usage.
#include "game_runner.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <tuple>
#include <unistd.h>

using namespace game_test;
namespace fs = std::filesystem;

namespace
{

// Builds one shell command that runs scripts/web from the source tree with the given options,
// sends its output to web.txt in the scratch folder, and reads that file back. The options are
// appended unquoted, so the shell splits a string such as "--dist out --port 9000" into separate
// words. Only the script path goes through AppendQuoted.
GameRun RunWebScript(const std::string& args, const fs::path& scratch)
{
    const fs::path output = scratch / "web.txt";
    std::string command;
    AppendQuoted(command, (fs::path(GLOAMREACH_SOURCE_DIR) / "scripts" / "web").string());
    command += ' ' + args + " > ";
    AppendQuoted(command, output.string());
    // Placed after the file redirect, this sends stderr into the same file. run.output therefore
    // holds both streams, and the tests compare that combined text.
    command += " 2>&1";
    const int status = std::system(command.c_str());
    GameRun run;
    // std::system returns a wait status, not the script's exit code. A run ended by a signal gets
    // -1, which no test expects, so it fails the exit-code checks.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream file(output);
    std::stringstream text;
    text << file.rdbuf();
    run.output = text.str();
    return run;
}

// A loopback socket listening on a port of the system's choosing, as another server would.
class Listener
{
  public:
    Listener() : socket_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        // sin_port stays zero from value-initialisation, so bind lets the system choose a free
        // port. getsockname then writes the chosen one back into address.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The chain stops at the first failing call and leaves listening false. port_ then stays
        // 0, which the test's ASSERT_NE turns into a clear failure rather than a run against port
        // 0.
        const bool listening =
            socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::listen(socket_, 1) == 0 && ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        // getsockname returns the port in network byte order; ntohs turns it into the number the
        // script is given.
        port_ = listening ? ntohs(address.sin_port) : 0;
    }
    ~Listener()
    {
        // The descriptor is closed only if ::socket succeeded.
        if (socket_ >= 0) ::close(socket_);
    }
    // Copying is deleted so that only one object owns the descriptor and closes it.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    int Port() const
    {
        return port_;
    }

  private:
    int socket_;
    int port_ = 0;
};

} // namespace

TEST(WebScript, ATakenPortIsOneLineNamingItAndTheWayOut)
{
    const fs::path scratch = MakeScratchDir("web_script_port");
    // other stays alive for the whole test, so the port is held while the script checks it.
    const Listener other;
    ASSERT_NE(other.Port(), 0) << "cannot listen on loopback";
    const GameRun run = RunWebScript("--port " + std::to_string(other.Port()), scratch);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    // The whole output must be exactly this one line, with nothing before or after it.
    EXPECT_EQ(run.output, "web: port " + std::to_string(other.Port()) +
                              " is in use by another program; choose another with --port N\n");
    fs::remove_all(scratch);
}

TEST(WebScript, BadOptionsGiveTheUsage)
{
    const fs::path scratch = MakeScratchDir("web_script_usage");
    // Each case names an option string the script must refuse. "with --dist" pairs two options
    // that the usage line offers only as alternatives.
    const std::tuple<const char*, const char*> cases[] = {
        {"no number", "--port"},        {"not a number", "--port http"}, {"port 0", "--port 0"},
        {"past 65535", "--port 65536"}, {"six digits", "--port 080800"}, {"with --dist", "--dist out --port 9000"},
        {"unknown option", "--serve"},
    };
    // Every case reuses the same scratch folder. The > redirect truncates web.txt, so no case
    // reads output left by the one before.
    for (const auto& [name, args] : cases)
    {
        const GameRun run = RunWebScript(args, scratch);
        // The usage error is exit code 2, distinct from the taken-port exit code 1 above.
        EXPECT_EQ(run.exitCode, 2) << name << ": " << run.output;
        EXPECT_EQ(run.output, "usage: scripts/web [--port N] | scripts/web --dist DIR\n") << name;
    }
    fs::remove_all(scratch);
}
