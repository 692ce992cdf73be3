// Where kelvane-snapshot's pictures land: special files, links, permissions, long names,
// interrupts and a sequence that fails part-way.
#include "snapshot/Image.h"
#include "snapshot/ToolRunner.h"

#include <chrono>
#include <map>
#include <sys/stat.h>
#include <thread>

using kelvane::snapshot::readPng;
using kelvane::test::RunSetup;
using kelvane::test::slurp;
using kelvane::test::ToolRun;
using SnapshotOutput = kelvane::test::SnapshotTool;
namespace fs = std::filesystem;

namespace {

bool isPng(const std::string& bytes) { return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0; }

std::string frameName(int tick) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%02d.png", tick);
    return name;
}

// Every file under `root` with its content.
std::map<std::string, std::string> contents(const fs::path& root) {
    std::map<std::string, std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(root))
        all[e.path().lexically_relative(root).string()] =
            e.is_regular_file() ? slurp(e.path()) : "";
    return all;
}

} // namespace

TEST_F(SnapshotOutput, SpecialFilesLinksAndPermissionsAreRespected) {
    // A FIFO is written, not replaced; its reader gets the picture.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const int reader = ::open((dir / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ToolRun r = run({"-o", "pipe", "--size", "16x16"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string fromPipe(65536, '\0');
    const ssize_t n = ::read(reader, fromPipe.data(), fromPipe.size());
    ::close(reader);
    fromPipe.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    EXPECT_TRUE(isPng(fromPipe));
    EXPECT_TRUE(fs::is_fifo(dir / "pipe"));

    // /dev/stdout is the descriptor the shell redirected, whatever it is. (Reached through a
    // link of the scratch folder: a tool that replaced it, run as root, must not break the
    // system's own.)
    const fs::path redirected = dir / "out.png";
    fs::create_symlink("/dev/stdout", dir / "stdout");
    r = run({"-o", "stdout", "--size", "16x16"}, RunSetup{redirected.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readPng(redirected.string()).width, 16);
    EXPECT_TRUE(fs::is_symlink(dir / "stdout"));

    // A symbolic link leads to its target, in another folder; the link stays, and no
    // temporary file is left in either folder. A dangling link gets its target made.
    fs::create_directory(dir / "sub");
    { std::ofstream(dir / "sub/target.png") << "old"; }
    fs::create_symlink("sub/target.png", dir / "link.png");
    fs::create_symlink("sub/new.png", dir / "dangling.png");
    for (const char* name : {"link.png", "dangling.png"}) {
        r = run({"-o", name, "--size", "16x16"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::is_symlink(dir / name)) << name;
    }
    EXPECT_EQ(readPng((dir / "sub/target.png").string()).width, 16);
    EXPECT_EQ(readPng((dir / "sub/new.png").string()).width, 16);

    // An existing file keeps its permissions; a hard-linked one stays one file.
    { std::ofstream(dir / "kept.png") << "old"; }
    fs::permissions(dir / "kept.png",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_hard_link(dir / "kept.png", dir / "other-name.png");
    r = run({"-o", "kept.png", "--size", "16x16"});
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat((dir / "kept.png").c_str(), &a), 0);
    ASSERT_EQ(::stat((dir / "other-name.png").c_str(), &b), 0);
    EXPECT_EQ(a.st_mode & 07777, 0640u);
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_TRUE(isPng(slurp(dir / "other-name.png")));
    // Once on its own, it is replaced whole, still with its permissions.
    fs::remove(dir / "other-name.png");
    r = run({"-o", "kept.png", "--size", "20x20"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readPng((dir / "kept.png").string()).width, 20);
    ASSERT_EQ(::stat((dir / "kept.png").c_str(), &a), 0);
    EXPECT_EQ(a.st_mode & 07777, 0640u);

    // The longest name the file system takes.
    const std::string longName = std::string(251, 'n') + ".png";
    r = run({"-o", longName, "--size", "16x16"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / longName));

    EXPECT_EQ(files(), (std::set<std::string>{"pipe", "out.png", "stdout", "sub", "sub/target.png",
                                              "sub/new.png", "link.png", "dangling.png", "kept.png",
                                              longName}));
}

TEST_F(SnapshotOutput, AFailedWriteOfAnyOutputIsAnError) {
    ToolRun r = run({"--help"}, RunSetup{"/dev/full"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot write to standard output"), std::string::npos) << r.err;
    // A device is written, not replaced (through a link, as above).
    fs::create_symlink("/dev/full", dir / "full.png");
    r = run({"-o", "full.png", "--size", "16x16"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot write 'full.png': No space left"), std::string::npos) << r.err;
}

TEST_F(SnapshotOutput, AnInterruptLeavesTheOldFileAndNoTemporaryFile) {
    for (const int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        { std::ofstream(dir / "keep.png") << "old picture"; }
        fs::create_directory(dir / "cycle");
        { std::ofstream(dir / "cycle/frame-00.png") << "old frame"; }
        const std::set<std::string> before = files();
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"-o", "keep.png", "--size", "4000x4000"},
              std::vector<std::string>{"--sequence", "cycle", "--size", "400x300"}}) {
            const pid_t pid = start(args);
            // Signal once the temporary file or folder is there.
            bool seen = false;
            for (int i = 0; i < 20000 && !seen; ++i) {
                for (const std::string& name : files())
                    seen = seen || name.rfind(".kv", 0) == 0 || name.rfind("cycle/.kv", 0) == 0;
                if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            EXPECT_TRUE(seen) << args[1];
            ::kill(pid, sig);
            const ToolRun r = finish(pid);
            EXPECT_EQ(r.status, 128 + sig) << args[1] << ": " << r.err;
            EXPECT_EQ(files(), before) << args[1];
        }
        EXPECT_EQ(slurp(dir / "keep.png"), "old picture");
        EXPECT_EQ(slurp(dir / "cycle/frame-00.png"), "old frame");
    }
}

TEST_F(SnapshotOutput, ASequenceThatFailsPartWayLeavesTheFolderAsItWas) {
    // The sizes of the frames a run writes, to choose a file size limit that only later,
    // larger frames exceed.
    ToolRun r = run({"--sequence", "probe", "--size", "64x32"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::uintmax_t> sizes;
    for (int tick = 0; tick < 88; ++tick)
        sizes.push_back(fs::file_size(dir / "probe" / frameName(tick)));
    std::vector<std::uintmax_t> sorted = sizes;
    std::sort(sorted.begin(), sorted.end());
    const std::uintmax_t limit = std::max(sizes[0], sorted[sorted.size() / 2]);
    ASSERT_LT(limit, sorted.back());
    fs::remove_all(dir / "probe");

    // An old run of another size, and a file of the user's beside it.
    r = run({"--sequence", "cycle", "--size", "32x16"});
    ASSERT_EQ(r.status, 0) << r.err;
    { std::ofstream(dir / "cycle/notes.txt") << "mine"; }
    const auto before = contents(dir);

    r = run({"--sequence", "cycle", "--size", "64x32"}, RunSetup{"", limit});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
    EXPECT_EQ(contents(dir), before);

    // A name of the set taken by a folder: refused before anything changes.
    fs::rename(dir / "cycle/frame-13.png", dir / "frame-13.png");
    fs::create_directory(dir / "cycle/frame-13.png");
    const auto withFolder = contents(dir);
    r = run({"--sequence", "cycle", "--size", "64x32"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cycle/frame-13.png"), std::string::npos) << r.err;
    EXPECT_EQ(contents(dir), withFolder);
    fs::remove(dir / "cycle/frame-13.png");
    fs::rename(dir / "frame-13.png", dir / "cycle/frame-13.png");

    // A new folder that cannot be filled is not left behind either.
    r = run({"--sequence", "fresh", "--size", "64x32"}, RunSetup{"", limit});
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(fs::exists(dir / "fresh"));

    // A run that succeeds replaces the whole set and keeps the user's file.
    r = run({"--sequence", "cycle", "--size", "64x32"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (int tick = 0; tick < 88; ++tick)
        EXPECT_EQ(readPng((dir / "cycle" / frameName(tick)).string()).width, 64) << tick;
    EXPECT_EQ(slurp(dir / "cycle/notes.txt"), "mine");
    EXPECT_EQ(filesIn(dir / "cycle").size(), 89u);
}

// GL reads rows bottom to top and OSMesa writes them top to bottom; either way the picture is
// top row first, alpha dropped.
TEST(SnapshotImage, FromRgbaKeepsTheRowsInPictureOrderAndDropsAlpha) {
    const std::vector<std::uint8_t> rgba{1, 2, 3, 9, 4, 5, 6, 9,   // first row in memory
                                         7, 8, 10, 9, 11, 12, 13, 9}; // second
    using kelvane::snapshot::fromRgba;
    using kelvane::snapshot::Rows;
    const auto topDown = fromRgba(rgba.data(), 2, 2, Rows::TopDown);
    EXPECT_EQ(topDown.rgb, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13}));
    const auto bottomUp = fromRgba(rgba.data(), 2, 2, Rows::BottomUp);
    EXPECT_EQ(bottomUp.rgb, (std::vector<std::uint8_t>{7, 8, 10, 11, 12, 13, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(bottomUp.width, 2);
    EXPECT_EQ(bottomUp.height, 2);
}
