// What kelvane-snapshot refuses to write over, what it writes into streams, and what an
// interrupted or replacing sequence leaves: links planted by other users, standard output
// that already holds data, inputs named as outputs, long sequences and older, longer sets.
#include "snapshot/Image.h"
#include "snapshot/ToolRunner.h"

#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

using kelvane::snapshot::readPng;
using kelvane::test::RunSetup;
using kelvane::test::slurp;
using kelvane::test::ToolRun;
using SnapshotGuard = kelvane::test::SnapshotTool;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

std::string numbered(int tick, int digits) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%0*d.png", digits, tick);
    return name;
}

std::size_t lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

TEST_F(SnapshotGuard, ALinkOfAnotherUserInASharedFolderIsNotFollowed) {
    // /tmp's shape: sticky and writable by all. `nobody` plants links to root's files there.
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    { std::ofstream(dir / "secret") << "root's file"; }
    fs::create_directory(dir / "frames");
    for (const char* name : {"out.png", "out.gif", "seq"})
        fs::create_symlink(dir / (std::string(name) == "seq" ? "frames" : "secret"), shared / name);
    for (const char* name : {"out.png", "out.gif", "seq"})
        ASSERT_EQ(::lchown((shared / name).c_str(), kNobody, kNobody), 0);
    const auto before = files();
    for (const std::vector<std::string>& args : {
             std::vector<std::string>{"-o", "shared/out.png"},
             std::vector<std::string>{"--video", "shared/out.gif"},
             std::vector<std::string>{"--sequence", "shared/seq/"},
         }) {
        SCOPED_TRACE(args[1]);
        std::vector<std::string> all = args;
        all.insert(all.end(), {"--size", "16x16"});
        const ToolRun r = run(all);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(lines(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find("belongs to another user"), std::string::npos) << r.err;
        EXPECT_EQ(files(), before);
    }
    EXPECT_EQ(slurp(dir / "secret"), "root's file");

    // The user's own link there, and the folder owner's, are followed as anywhere else.
    for (const uid_t owner : {uid_t(0), kNobody}) {
        ASSERT_EQ(::lchown((shared / "out.png").c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(::chown(shared.c_str(), owner, owner), 0);
        ASSERT_EQ(::lchown((shared / "out.png").c_str(), owner, owner), 0);
        const ToolRun r = run({"-o", "shared/out.png", "--size", "16x16"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readPng((dir / "secret").string()).width, 16);
    }
}

TEST_F(SnapshotGuard, AVideoIntoStandardOutputKeepsWhatCameBefore) {
    const fs::path out = dir.string() + ".video";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--video", "-", "--format", "mp4"},
          std::vector<std::string>{"--video", "stdout", "--format", "mp4"},
          std::vector<std::string>{"--video", "stdout.webm"}}) {
        SCOPED_TRACE(args[1]);
        fs::remove(dir / "stdout");
        fs::remove(dir / "stdout.webm");
        fs::create_symlink("/dev/stdout", dir / args[1]); // "-" gets a link it never uses
        { std::ofstream(out) << "first\n"; }
        std::vector<std::string> all = args;
        all.insert(all.end(), {"--size", "32x16"});
        const ToolRun r = run(all, RunSetup{out.string(), 0, true});
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string bytes = slurp(out);
        EXPECT_EQ(bytes.rfind("first\n", 0), 0u);
        EXPECT_GT(bytes.size(), 1000u);
        if (args.size() > 2) {
            // An MP4 that cannot seek back comes in fragments, with its index first.
            EXPECT_EQ(bytes.substr(10, 4), "ftyp");
            EXPECT_NE(bytes.find("moof"), std::string::npos);
        }
    }
    fs::remove(out);
    fs::remove(dir / "-");

    // Without an extension the format must be named.
    const ToolRun r = run({"--video", "-", "--size", "32x16"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("no video format given"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--format"), std::string::npos) << r.err;
}

TEST_F(SnapshotGuard, AScriptIsReadFromAPipe) {
    const std::string script = "steps:\n  - move: {Tkb_RBT_R1Axis: 1.0}\n    seconds: 0.15\n";
    { std::ofstream(dir / "s.yaml") << script; }
    ASSERT_EQ(run({"--script", "s.yaml", "--sequence", "file", "--size", "16x16"}).status, 0);
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    ::signal(SIGPIPE, SIG_IGN); // a tool that ends without reading must not end the test
    ToolRun r;
    for (const char* name : {"-", "/dev/fd/0"}) {
        SCOPED_TRACE(name);
        std::thread writer([&] { std::ofstream(dir / "pipe") << script; });
        r = run({"--script", name, "--sequence", "piped", "--size", "16x16"},
                RunSetup{"", 0, false, false, (dir / "pipe").string()});
        writer.join();
        EXPECT_EQ(r.status, 0) << r.err;
        for (int tick = 0; tick < 3; ++tick)
            EXPECT_EQ(slurp(dir / "piped" / numbered(tick, 2)),
                      slurp(dir / "file" / numbered(tick, 2)))
                << tick;
        fs::remove_all(dir / "piped");
    }

    { std::ofstream(dir / "bad.yaml") << "steps: 3\n"; }
    r = run({"--script", "-", "--sequence", "bad", "--size", "16x16"},
            RunSetup{"", 0, false, false, (dir / "bad.yaml").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("kelvane-snapshot: standard input:1:8: ", 0), 0u) << r.err;
}

TEST_F(SnapshotGuard, AnOutputThatIsAnInputIsRefused) {
    const std::string script = "steps:\n  - wait: 0.1\n";
    { std::ofstream(dir / "s.gif") << script; }
    fs::create_directory(dir / "sq");
    { std::ofstream(dir / "sq/frame-00.png") << script; }
    { std::ofstream(dir / "sq/frame-150.png") << script; } // of an older, longer set
    fs::create_symlink("s.gif", dir / "link.gif");
    fs::create_hard_link(dir / "s.gif", dir / "hard.gif");
    const auto before = files();
    const std::vector<std::vector<std::string>> cases = {
        {"--script", "s.gif", "--video", "s.gif"},
        {"--script", "s.gif", "--video", "link.gif"},
        {"--script", "link.gif", "--video", "hard.gif"},
        {"--script", "sq/frame-00.png", "--sequence", "sq"},
        {"--script", "sq/frame-150.png", "--sequence", "sq"},
    };
    for (std::vector<std::string> args : cases) {
        SCOPED_TRACE(args[1] + " -> " + args[3]);
        args.insert(args.end(), {"--size", "16x16"});
        const ToolRun r = run(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("the script being played"), std::string::npos) << r.err;
        EXPECT_EQ(files(), before);
    }
    EXPECT_EQ(slurp(dir / "s.gif"), script);
    EXPECT_EQ(slurp(dir / "sq/frame-00.png"), script);
}

TEST_F(SnapshotGuard, AnInterruptedLongSequenceLeavesNothing) {
    // 2,000 ticks: far more frames than any fixed list of files to remove could hold.
    { std::ofstream(dir / "long.yaml") << "steps:\n  - wait: 100\n"; }
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        const pid_t pid =
            start({"--script", "long.yaml", "--sequence", "fresh", "--size", "32x16"});
        std::size_t staged = 0;
        for (int i = 0; i < 3000 && staged < 200; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            staged = 0;
            if (fs::exists(dir / "fresh"))
                for (const auto& e : fs::directory_iterator(dir / "fresh"))
                    if (e.path().filename().string().rfind(".kv", 0) == 0 && e.is_directory())
                        staged += static_cast<std::size_t>(
                            std::distance(fs::directory_iterator(e.path()), {}));
        }
        EXPECT_GE(staged, 200u);
        ::kill(pid, sig);
        const ToolRun r = finish(pid);
        EXPECT_EQ(r.status, 128 + sig) << r.err;
        EXPECT_EQ(files(), std::set<std::string>{"long.yaml"});
    }
}

TEST_F(SnapshotGuard, AReplacedSequenceKeepsNothingOfTheOldSetButItsFilesMetadata) {
    // An older script's 221 frames with three digits, a file of the user's and a hard link.
    fs::create_directory(dir / "cycle");
    for (int tick = 0; tick < 221; ++tick)
        std::ofstream(dir / "cycle" / numbered(tick, 3)) << "old";
    for (int tick = 0; tick < 88; ++tick) // and the robot test's own, from a run before
        std::ofstream(dir / "cycle" / numbered(tick, 2)) << "old";
    { std::ofstream(dir / "cycle/frame-notes.txt") << "mine"; }
    { std::ofstream(dir / "cycle/frame-x.png") << "mine"; }
    ASSERT_EQ(::chmod((dir / "cycle/frame-05.png").c_str(), 0600), 0);
    ASSERT_EQ(::chown((dir / "cycle/frame-05.png").c_str(), kNobody, kNobody), 0);
    fs::create_hard_link(dir / "cycle/frame-07.png", dir / "elsewhere.png");

    const ToolRun r = run({"--sequence", "cycle", "--size", "32x16"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::set<std::string> expected = {"frame-notes.txt", "frame-x.png"};
    for (int tick = 0; tick < 88; ++tick)
        expected.insert(numbered(tick, 2));
    EXPECT_EQ(filesIn(dir / "cycle"), expected);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "cycle/frame-05.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(fs::hard_link_count(dir / "elsewhere.png"), 2u);
    EXPECT_EQ(readPng((dir / "elsewhere.png").string()).width, 32); // the new picture
    EXPECT_EQ(slurp(dir / "cycle/frame-x.png"), "mine");
}

TEST_F(SnapshotGuard, AFolderThatIsNotWritableIsNamed) {
    // A file the user may write, in a folder only root may write to.
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    { std::ofstream(dir / "mine.png") << "old"; }
    ASSERT_EQ(::chown((dir / "mine.png").c_str(), kNobody, kNobody), 0);
    RunSetup asNobody;
    asNobody.user = kNobody;
    const ToolRun r = run({"-o", "mine.png", "--size", "16x16"}, asNobody);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("cannot write 'mine.png': the folder '.' is not writable"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(slurp(dir / "mine.png"), "old");
}

TEST_F(SnapshotGuard, LimitsOfTheMachineAreErrors) {
    // A file size limit as `ulimit -f` sets it, with the signal it sends left as it is.
    RunSetup limited;
    limited.fileSizeLimit = 2000;
    limited.defaultSigxfsz = true;
    ToolRun r = run({"--video", "clip.mp4", "--size", "320x240"}, limited);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    // A GIF into a full disk: an error, and (under AddressSanitizer) nothing leaked.
    fs::create_symlink("/dev/full", dir / "full.gif");
    r = run({"--video", "full.gif", "--size", "32x16"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("No space left"), std::string::npos) << r.err;

    // Sizes players refuse, or that would take gigabytes to encode, are refused at once.
    for (const char* args : {"clip.webm 8192x8192", "clip.mp4 4000x3000", "clip.mp4 4112x2304"}) {
        SCOPED_TRACE(args);
        const std::string a = args;
        r = run({"--video", a.substr(0, a.find(' ')), "--size", a.substr(a.find(' ') + 1)});
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("holds at most 9437184 pixels a frame"), std::string::npos) << r.err;
    }
    EXPECT_EQ(files(), std::set<std::string>{"full.gif"});
}

TEST_F(SnapshotGuard, AGlTracerInFrontOfMesaDrawsTheSamePicture) {
    ToolRun r = run({"-o", "plain.png", "Chk_RBT_MultiDraw=1"});
    ASSERT_EQ(r.status, 0) << r.err;
    RunSetup traced;
    traced.env = {std::string("LD_PRELOAD=") + KELVANE_GL_FORWARDER};
    // Under AddressSanitizer the preloaded library comes before its runtime, which it allows
    // only when told.
    const char* asan = std::getenv("ASAN_OPTIONS");
    traced.env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") +
                         (asan && *asan ? ":" : "") + "verify_asan_link_order=0");
    r = run({"-o", "traced.png", "Chk_RBT_MultiDraw=1"}, traced);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(dir / "traced.png"), slurp(dir / "plain.png"));

    // A call that does not reach Mesa is still caught, before any file is made.
    traced.env.push_back("KELVANE_TEST_GL_SWALLOW_CLEAR=1");
    r = run({"-o", "wrong.png"}, traced);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("do not draw into Mesa's offscreen context"), std::string::npos) << r.err;
    EXPECT_EQ(files(), (std::set<std::string>{"plain.png", "traced.png"}));
}
