#pragma once
// Runs kelvane-snapshot as the user runs it: no display, in a fresh directory; collects the
// exit status, the messages and the files left behind.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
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
    std::string stdoutPath;   // where standard output goes; a scratch file when empty
    rlim_t fileSizeLimit = 0; // RLIMIT_FSIZE for the tool, with SIGXFSZ ignored; 0: none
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
        for (char** e = environ; *e; ++e) {
            const std::string kv = *e;
            if (kv.rfind("DISPLAY=", 0) != 0 && kv.rfind("WAYLAND_DISPLAY=", 0) != 0)
                env.push_back(kv);
        }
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

        const pid_t pid = ::fork();
        if (pid == 0) { // only async-signal-safe calls from here to exec
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0 || ::chdir(cwd.c_str()) != 0)
                ::_exit(127);
            if (setup.fileSizeLimit) {
                const rlimit limit{setup.fileSizeLimit, setup.fileSizeLimit};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                ::signal(SIGXFSZ, SIG_IGN); // a write beyond the limit fails with EFBIG
            }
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
