#pragma once
// Runs kelvane-snapshot as the user runs it: no display, in a fresh directory; collects the
// exit status, the messages and the files left behind.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kelvane::test {

namespace fs = std::filesystem;

struct ToolRun {
    int status = -1; // the exit status, or 128 + the signal that ended it
    std::string err;
    std::string out;
};

// How a run is started; the defaults run the tool plainly.
struct RunSetup {
    std::string stdoutPath;      // where standard output goes; a scratch file when empty
    rlim_t fileSizeLimit = 0;    // RLIMIT_FSIZE for the tool, with SIGXFSZ ignored; 0: none
    bool appendToStdout = false; // standard output continues after what stdoutPath holds
    bool defaultSigxfsz = false; // with fileSizeLimit: SIGXFSZ as a shell leaves it
    std::string stdinPath = "/dev/null";
    uid_t user = 0;                    // run as this user (and its group) when not 0
    std::vector<std::string> env = {}; // NAME=VALUE added to the environment
};

inline std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

class SnapshotTool : public ::testing::Test {
  protected:
    fs::path dir;

    void SetUp() override {
        std::string templ = (fs::temp_directory_path() / "kelvane-snapshot-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = templ;
        // The tool's messages go beside the test directory, so that they are no file of it.
        outPath = dir.string() + ".stdout";
        errPath = dir.string() + ".stderr";
    }
    void TearDown() override {
        fs::remove_all(dir);
        fs::remove(outPath);
        fs::remove(errPath);
    }

    // Starts the tool in `dir` with DISPLAY and WAYLAND_DISPLAY unset; finish() waits for it.
    pid_t start(const std::vector<std::string>& args, const RunSetup& setup = {}) {
        std::vector<std::string> env;
        // A name the setup gives replaces the inherited one (a program reads the first).
        const auto overridden = [&](const std::string& kv) {
            for (const std::string& own : setup.env)
                if (kv.compare(0, kv.find('=') + 1, own, 0, own.find('=') + 1) == 0) return true;
            return false;
        };
        for (char** e = environ; *e; ++e) {
            const std::string kv = *e;
            if (kv.rfind("DISPLAY=", 0) != 0 && kv.rfind("WAYLAND_DISPLAY=", 0) != 0 &&
                !overridden(kv))
                env.push_back(kv);
        }
        env.insert(env.end(), setup.env.begin(), setup.env.end());
        std::vector<std::string> argv = {KELVANE_SNAPSHOT_EXE};
        argv.insert(argv.end(), args.begin(), args.end());
        auto cstrings = [](std::vector<std::string>& v) {
            std::vector<char*> p;
            for (auto& s : v)
                p.push_back(s.data());
            p.push_back(nullptr);
            return p;
        };
        auto argp = cstrings(argv);
        auto envp = cstrings(env);
        const std::string out = setup.stdoutPath.empty() ? outPath : setup.stdoutPath;
        const std::string cwd = dir.string();
        const std::string in = setup.stdinPath;
        const int outFlags = O_WRONLY | O_CREAT | (setup.appendToStdout ? 0 : O_TRUNC);

        const pid_t pid = ::fork();
        if (pid == 0) { // only async-signal-safe calls from here to exec
            const int i = ::open(in.c_str(), O_RDONLY);
            const int o = ::open(out.c_str(), outFlags, 0600);
            const int e = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (i < 0 || o < 0 || e < 0 || ::dup2(i, 0) < 0 || ::dup2(o, 1) < 0 ||
                ::dup2(e, 2) < 0 || ::chdir(cwd.c_str()) != 0)
                ::_exit(127);
            // Like a shell's "( echo first; tool ) > f": the tool's output follows the offset.
            if (setup.appendToStdout) ::lseek(1, 0, SEEK_END);
            if (setup.fileSizeLimit) {
                const rlimit limit{setup.fileSizeLimit, setup.fileSizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                // Ignored, a write beyond the limit fails with EFBIG.
                ::signal(SIGXFSZ, setup.defaultSigxfsz ? SIG_DFL : SIG_IGN);
            }
            if (setup.user && (::setgroups(0, nullptr) != 0 || ::setgid(setup.user) != 0 ||
                               ::setuid(setup.user) != 0))
                ::_exit(127);
            ::execve(argp[0], argp.data(), envp.data());
            ::_exit(127);
        }
        return pid;
    }

    ToolRun finish(pid_t pid) {
        ToolRun r;
        if (pid < 0) return r;
        int wstatus = 0;
        ::waitpid(pid, &wstatus, 0);
        r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        r.out = slurp(outPath);
        r.err = slurp(errPath);
        return r;
    }

    ToolRun run(const std::vector<std::string>& args, const RunSetup& setup = {}) {
        return finish(start(args, setup));
    }

    // Every entry of `dir`, files and directories, relative to it.
    std::set<std::string> files() const { return filesIn(dir); }

    static std::set<std::string> filesIn(const fs::path& root) {
        std::set<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(root))
            names.insert(e.path().lexically_relative(root).string());
        return names;
    }

  private:
    std::string outPath, errPath;
};

} // namespace kelvane::test
