// The command line of kelvane-snapshot, run as the user runs it: no display, a fresh
// directory, the exit status, the one message and the files left behind.
#include "snapshot/Image.h"
#include "snapshot/ToolRunner.h"

#include <iterator>

using kelvane::snapshot::readPng;
using kelvane::test::ToolRun;
using SnapshotCli = kelvane::test::SnapshotTool;
namespace fs = std::filesystem;

// All cases run one after another in the same directory; the files a case is expected to leave are
// removed at the end, so the next case starts from an empty directory.
TEST_F(SnapshotCli, ArgumentsGoodAndBad) {
    const struct {
        const char* what;
        std::vector<std::string> args;
        // The expected exit status, 0 for a good run and 2 for every refusal in this table.
        int status;
        std::vector<std::string> says; // in the one error message
        std::set<std::string> left;    // the files in the directory afterwards
    } cases[] = {
        {"good", {"-o", "row.png", "Tkb_RBT_R1Axis=100", "Chk_RBT_R1_Wafer=1"}, 0, {}, {"row.png"}},
        {"good, every kind",
         {"--size=64x48", "--output", "all.png", "Shp_Color_Back=0x302010", "Cmb_TextSize=S",
          "Cmb_TextDir=Z", "Edt_TextData=Grüße", "Chk_Ortho=1", "Tkb_Zoom=100"},
         0,
         {},
         {"all.png"}},
        {"out of range clamps",
         {"-o", "far.png", "Tkb_RBT_XAxis=123456", "Tkb_Zoom=-3000"},
         0,
         {},
         {"far.png"}},
        {"unknown name",
         {"-o", "x.png", "Tkb_RBT_R1Axis=10", "Tkb_RBT_R3Axis=10"},
         2,
         {"unknown control 'Tkb_RBT_R3Axis'", "Tkb_RBT_R1Axis", "Chk_RBT_MultiDraw",
          "Shp_Color_Wafer", "Edt_TextData", "Cmb_TextDir"},
         {}},
        {"unknown option", {"-o", "x.png", "--zoom=3"}, 2, {"unknown option '--zoom=3'"}, {}},
        {"no value", {"-o", "x.png", "Tkb_Zoom"}, 2, {"NAME=VALUE", "'Tkb_Zoom'"}, {}},
        {"malformed position",
         {"-o", "x.png", "Tkb_Zoom=1.5"},
         2,
         {"malformed value '1.5' for Tkb_Zoom"},
         {}},
        {"malformed empty",
         {"-o", "x.png", "Tkb_Zoom="},
         2,
         {"malformed value '' for Tkb_Zoom"},
         {}},
        {"malformed state", {"-o", "x.png", "Chk_Light1=yes"}, 2, {"Chk_Light1", "0 or 1"}, {}},
        {"malformed colour",
         {"-o", "x.png", "Shp_Color_Back=red"},
         2,
         {"Shp_Color_Back", "0xBBGGRR"},
         {}},
        {"malformed list item",
         {"-o", "x.png", "Cmb_TextDir=W"},
         2,
         {"Cmb_TextDir", "X, Y or Z"},
         {}},
        {"text too long",
         {"-o", "x.png", "Edt_TextData=123456789012345678901"},
         2,
         {"at most 20"},
         {}},
        {"malformed size", {"-o", "x.png", "--size", "wide"}, 2, {"malformed size 'wide'"}, {}},
        {"size out of range", {"-o", "x.png", "--size", "0x304"}, 2, {"out of range"}, {}},
        {"no output", {"Tkb_Zoom=10"}, 2, {"no output"}, {}},
        {"missing directory",
         {"-o", "nowhere/x.png"},
         2,
         {"cannot write 'nowhere/x.png'", "No such file"},
         {}},
        {"output is a directory", {"-o", "."}, 2, {"cannot write '.'", "Is a directory"}, {}},
        {"video, silent off a terminal",
         {"--video", "cycle.GIF", "--size", "32x16"},
         0,
         {},
         {"cycle.GIF"}},
        {"video, quiet",
         {"--quiet", "--video=cycle.webm", "--size", "32x16"},
         0,
         {},
         {"cycle.webm"}},
        {"video of an unknown format",
         {"--video", "cycle.avi"},
         2,
         {"cannot write 'cycle.avi': unknown video format '.avi'", ".mp4 (H.264)"},
         {}},
        {"video in a missing directory",
         {"--video", "nowhere/cycle.mp4"},
         2,
         {"cannot write 'nowhere/cycle.mp4'", "No such file"},
         {}},
        {"two outputs",
         {"-o", "x.png", "--video", "x.mp4"},
         2,
         {"only one of -o FILE.png, --sequence DIR and --video FILE"},
         {}},
        {"control characters and bad UTF-8 shown escaped",
         {"-o", "x.png", "Tkb_Zoom=\x1b[2J\xff\n\\1"},
         2,
         {"malformed value '\\x1B[2J\\xFF\\n\\\\1' for Tkb_Zoom"},
         {}},
        {"a long argument cut",
         {"-o", std::string(5000, 'd') + "/x.png"},
         2,
         {"cannot write 'ddd", "... (5006 bytes)'"},
         {}},
        {"script without a sequence",
         {"--script", "s.yaml", "-o", "x.png"},
         2,
         {"--script plays a script for --sequence DIR"},
         {}},
        {"part of no script", {"--video", "x.mp4", "--to", "2"}, 2, {"give --script FILE"}, {}},
        {"a time before the start",
         {"--video", "x.mp4", "--script", "s.yaml", "--from", "-1"},
         2,
         {"wrong time '-1' for --from: expected seconds from 0 to 3600"},
         {}},
        {"an end before the start",
         {"--video", "x.mp4", "--script", "s.yaml", "--from", "2", "--to=1.5"},
         2,
         {"--to 1.5 must be later than --from 2"},
         {}},
        {"frame rate out of range",
         {"--video", "x.mp4", "--fps", "61"},
         2,
         {"wrong value '61' for --fps: expected frames a second as a whole number from 1 to 60"},
         {}},
        {"frame rate of one picture", {"-o", "x.png", "--fps", "10"}, 2, {"--fps sets"}, {}},
        {"quality out of range",
         {"--video", "x.webm", "--quality", "0"},
         2,
         {"wrong value '0' for --quality: expected a quality as a whole number from 1 to 100"},
         {}},
        {"quality of a GIF",
         {"--video", "x.gif", "--quality", "50"},
         2,
         {"--quality applies to MP4 and WebM"},
         {}},
        {"script missing",
         {"--script", "none.yaml", "--sequence", "out"},
         2,
         {"none.yaml: cannot open the script: No such file"},
         {}},
    };
    // The escaping case expects ESC shown as \x1B, byte 0xFF as \xFF, a newline as \n and a
    // backslash doubled; the long case cuts the 5006-byte argument (5000 'd' and "/x.png") and
    // ends the shown part with its length.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        for (const auto& s : c.says)
            EXPECT_NE(r.err.find(s), std::string::npos) << r.err;
        // A refused run must start its message with the tool's name and print nothing else on
        // standard error beyond that message.
        if (c.status != 0) {
            EXPECT_EQ(r.err.rfind("kelvane-snapshot: ", 0), 0u) << r.err;
            // One message of one line; only an unknown name adds the list of valid names.
            if (c.what != std::string("unknown name")) {
                // The only newline must be the last character, which gives one message of one
                // line; the 300-character bound holds even for the 5000-byte argument because it
                // is cut.
                EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
                EXPECT_LT(r.err.size(), 300u) << r.err;
            }
        } else {
            EXPECT_EQ(r.err, "");
        }
        // The directory holds only what this case left, so an extra entry would be a stray file
        // such as an unfinished temporary.
        EXPECT_EQ(files(), c.left);
        for (const auto& f : c.left)
            fs::remove(dir / f);
    }
}

// With no --size the picture is 681 × 304, the size --help also lists.
TEST_F(SnapshotCli, WritesAPictureOfTheRequestedSize) {
    ToolRun r = run({"-o", "start.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto start = readPng((dir / "start.png").string());
    EXPECT_EQ(start.width, 681);
    EXPECT_EQ(start.height, 304);

    r = run({"--size", "120x90", "-o", "small.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto small = readPng((dir / "small.png").string());
    EXPECT_EQ(small.width, 120);
    EXPECT_EQ(small.height, 90);
}

// Neither the unknown control nor an output path through a plain file may touch the old picture,
// nor leave any other file beside it.
TEST_F(SnapshotCli, AFailedRunLeavesTheOldPictureWhole) {
    { std::ofstream(dir / "keep.png") << "old picture"; }
    ToolRun r = run({"-o", "keep.png", "Tkb_Nothing=1"});
    EXPECT_EQ(r.status, 2);
    // keep.png is a plain file, so writing into keep.png/inside.png fails with ENOTDIR, reported
    // as "Not a directory".
    r = run({"-o", "keep.png/inside.png"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Not a directory"), std::string::npos) << r.err;
    std::ifstream f(dir / "keep.png");
    std::string content;
    std::getline(f, content);
    EXPECT_EQ(content, "old picture");
    EXPECT_EQ(files(), std::set<std::string>{"keep.png"});

    // A successful run replaces it.
    r = run({"-o", "keep.png", "--size", "8x8"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readPng((dir / "keep.png").string()).width, 8);
    EXPECT_EQ(files(), std::set<std::string>{"keep.png"});
}

// A sequence of 88 ticks gives frame-00.png to frame-87.png, each numbered with two digits, plus
// the directory itself.
TEST_F(SnapshotCli, SequenceWritesOneNumberedPictureATick) {
    ToolRun r = run({"--sequence", "cycle", "--size", "32x16"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::set<std::string> expected = {"cycle"};
    for (int i = 0; i < 88; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "cycle/frame-%02d.png", i);
        expected.insert(name);
    }
    EXPECT_EQ(files(), expected);
    EXPECT_EQ(readPng((dir / "cycle/frame-87.png").string()).width, 32);

    // A plain file where the directory should be is one clear error.
    { std::ofstream(dir / "taken") << "x"; }
    r = run({"--sequence", "taken", "--size", "32x16"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot create the directory 'taken'"), std::string::npos) << r.err;
}

// The script loops, but a sequence holds one pass only: three pictures, out/frame-00.png to
// out/frame-02.png.
TEST_F(SnapshotCli, ScriptSequenceWritesOnePictureATickOfOnePass) {
    {
        std::ofstream(dir / "s.yaml") << "settings: {Chk_RBT_Test_Rotate: 0}\n"
                                         "steps:\n"
                                         "- move: {Tkb_RBT_R1Axis: 0.9}\n"
                                         "  seconds: 0.1\n"
                                         "- set: {Chk_RBT_R1_Wafer: 1}\n"
                                         "loop: true\n";
    }
    ToolRun r = run({"--script", "s.yaml", "--sequence", "out", "--size", "64x48"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(files(), (std::set<std::string>{"s.yaml", "out", "out/frame-00.png",
                                              "out/frame-01.png", "out/frame-02.png"}));
    // The last tick shows what the script left, as one picture of those settings does.
    r = run({"-o", "end.png", "--size", "64x48", "Chk_RBT_Test_Rotate=0", "Tkb_RBT_R1Axis=90",
             "Chk_RBT_R1_Wafer=1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readPng((dir / "out/frame-02.png").string()).rgb,
              readPng((dir / "end.png").string()).rgb);

    // The same pass as a video: written whole, nothing left beside it.
    r = run({"--script", "s.yaml", "--video", "s.gif", "--size", "64x48"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(fs::file_size(dir / "s.gif"), 0u);
    EXPECT_EQ(files().count("s.gif"), 1u);
    // Seven entries: s.yaml, out and its three frames, end.png and s.gif, so the video run left no
    // temporary file.
    EXPECT_EQ(files().size(), 7u); // s.yaml, out and its 3 frames, end.png, s.gif

    // A bad script: its located message, and no directory made.
    { std::ofstream(dir / "bad.yaml") << "steps:\n- wait: soon\n"; }
    r = run({"--script", "bad.yaml", "--sequence", "none"});
    EXPECT_EQ(r.status, 2);
    // Column 9 of "- wait: soon" is where 'soon' begins; the message is exact, and no output
    // directory is made for a script that fails to load.
    EXPECT_EQ(r.err, "kelvane-snapshot: bad.yaml:2:9: wrong type for wait: expected a number of "
                     "seconds above 0, got 'soon'\n");
    EXPECT_FALSE(fs::exists(dir / "none"));
}

// Help goes to standard output with status 0, lists both control names and options, gives each
// track bar's range in positions and in readout units, and writes no file.
TEST_F(SnapshotCli, HelpListsEveryControl) {
    const ToolRun r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* name :
         {"Tkb_X_Angle", "Tkb_TextWidth", "Chk_Text_Vibrate", "Shp_Color_RBT_Hand", "Edt_TextData",
          "Cmb_TextSize", "--sequence", "--video", "--quiet", "--script", "--size", "681x304",
          // A track bar's range as positions and in the readout units scripts use.
          "Tkb_Zoom (-2000 to 500, starts at -250; readout -20.00 to 5.00, starts at -2.50)",
          "Tkb_RBT_ZAxis (0 to 80, starts at 0; readout 0.000 to 0.080, starts at 0.000)"})
        EXPECT_NE(r.out.find(name), std::string::npos) << name;
    EXPECT_EQ(files(), std::set<std::string>{});
}

// The video is made large so the run is still busy when the signal arrives.
TEST_F(SnapshotCli, AVideoEndedBySigtermLeavesNoFile) {
    // Large enough to take seconds; the signal lands once the temporary holds data.
    const pid_t pid = start({"--video", "cycle.mp4", "--size", "1280x720", "Chk_RBT_MultiDraw=1",
                             "Tkb_Resolution=100"});
    ASSERT_GT(pid, 0);
    // Looks for a non-empty entry whose name starts with ".kv", which marks that the video's
    // frames have started to be written.
    const auto partial = [&] {
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind(".kv", 0) == 0 && e.file_size() > 0) return true;
        return false;
    };
    // Polls at most 600 times, 50 ms apart, which is the 30 seconds named in the failure message.
    for (int i = 0; i < 600 && !partial(); ++i)
        ::usleep(50 * 1000);
    EXPECT_TRUE(partial()) << "no frames written within 30 seconds";
    ::kill(pid, SIGTERM);
    const ToolRun r = finish(pid);
    // finish() reports a run ended by a signal as 128 plus that signal, so the tool must let
    // SIGTERM end it rather than exit on its own; afterwards the directory must be empty.
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.err; // ended by the signal, as it asked
    EXPECT_EQ(files(), std::set<std::string>{});
}

TEST_F(SnapshotCli, VideoThroughALinkOrIntoAPipe) {
    // A symbolic link stays a link, also a dangling one; the file it names gets the output.
    fs::create_directory(dir / "sub");
    // When the run starts, sub/cycle.gif does not exist yet, so link.gif is a dangling link; the
    // tool must create the file it names and keep the link as it is.
    fs::create_symlink("sub/cycle.gif", dir / "link.gif");
    ToolRun r = run({"--video", "link.gif", "--size", "32x16"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(dir / "link.gif"));
    EXPECT_GT(fs::file_size(dir / "sub/cycle.gif"), 0u);
    EXPECT_EQ(files(), (std::set<std::string>{"link.gif", "sub", "sub/cycle.gif"}));

    // A pipe is written into, never replaced; MP4 goes in pieces as a pipe cannot seek.
    for (const char* name : {"pipe.mp4", "pipe.gif"}) {
        SCOPED_TRACE(name);
        // start() comes before the ifstream opens the FIFO: opening its read end blocks until a
        // writer opens it, and the pipe is read to its end before finish() waits, so the tool is
        // never left blocked on a full pipe.
        ASSERT_EQ(::mkfifo((dir / name).c_str(), 0600), 0);
        const pid_t pid = start({"--video", name, "--size", "32x16"});
        std::ifstream pipe(dir / name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(pipe)),
                                std::istreambuf_iterator<char>());
        r = finish(pid);
        EXPECT_EQ(r.status, 0) << r.err;
        // More than 1000 bytes must come through the pipe, and the pipe must still be a FIFO
        // afterwards rather than a file put in its place.
        EXPECT_GT(bytes.size(), 1000u);
        EXPECT_TRUE(fs::is_fifo(dir / name));
        fs::remove(dir / name);
    }
}

// a.gif and b.gif are two names for one file; after the run both still share it (link count 2),
// and b.gif shows the new video.
TEST_F(SnapshotCli, AVideoOverAHardLinkedFileKeepsTheLink) {
    { std::ofstream(dir / "a.gif") << "old"; }
    fs::create_hard_link(dir / "a.gif", dir / "b.gif");
    const ToolRun r = run({"--video", "a.gif", "--size", "32x16"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fs::hard_link_count(dir / "a.gif"), 2u);
    EXPECT_GT(fs::file_size(dir / "b.gif"), 1000u); // the other name shows the new video
    EXPECT_EQ(files(), (std::set<std::string>{"a.gif", "b.gif"}));
}
