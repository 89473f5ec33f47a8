// A recorded run on disk: what is written reads back exactly, frame by frame, and every file that
// is not a whole replay of this format is refused with the file's name and the reason.
#include "support/TempDir.hpp"

#include "replay/ReplayFile.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>

using namespace tb;

namespace {

// Builds frame i from its index alone. The writer in sampleRun and the read-back check call it
// separately, so it must give the same frame both times. Inputs start, hold and stop at different
// indexes, so the encoding meets values that appear, stay and go away again.
RunFrame frameAt(int i) {
    RunFrame f;
    f.dt = i % 7 == 0 ? 1.0f / 30.0f : 1.0f / 60.0f;
    // Up is held and down together at frame 3, only held from 4 to 39, and at 40 carries the up
    // flag alone.
    if (i >= 3 && i < 40)
        f.input.keys.push_back(
            {"up", static_cast<unsigned char>(InputSnapshot::kHeld | (i == 3 ? InputSnapshot::kDown : 0))});
    if (i == 40) f.input.keys.push_back({"up", InputSnapshot::kUp});
    if (i >= 10 && i < 20) f.input.keys.push_back({"left", InputSnapshot::kHeld});
    // The smoothed axis ramps from -0.05 at frame 10 to -0.5 at frame 19, while the raw one jumps
    // straight to -1 over the same frames.
    f.input.keyAxis = {i >= 10 && i < 20 ? -0.05f * float(i - 9) : 0.0f, i >= 3 && i < 40 ? 1.0f : 0.0f};
    f.input.keyAxisRaw = {i >= 10 && i < 20 ? -1.0f : 0.0f, i >= 3 && i < 40 ? 1.0f : 0.0f};
    if (i == 50 || i == 51) {
        Touch t;
        t.fingerId = 0;
        t.position = {640.5f, 360.25f};
        t.phase = i == 50 ? TouchPhase::Began : TouchPhase::Ended;
        t.fromMouse = true;
        f.input.touches.push_back(t);
        f.input.mouse[0] =
            static_cast<unsigned char>(i == 50 ? (InputSnapshot::kHeld | InputSnapshot::kDown) : InputSnapshot::kUp);
        f.input.mousePosition = t.position;
    }
    if (i >= 60) f.input.analog.push_back({"horizontal", 0.25f});
    // The drive is absent up to 69 and again from 90, so both its appearing and its vanishing get
    // written. At 85 the last member changes while the three floats stay.
    if (i >= 70 && i < 90) f.drive = ScriptedDrive{0.8f, -0.2f, 0.0f, i >= 85};
    if (i == 75) f.taps = {"Canvas/GameplayUI/PauseButton", "Canvas/GamePausePanel/Card/Resume"};
    if (i == 80) f.input.width = 1024, f.input.height = 768;
    return f;
}

// Must stay above 90, where the drive ends, or the last change in frameAt would go unrecorded.
constexpr int kFrames = 100;

// A recording that read accepts: the header's count matches the frames written, the end lies on
// the last of them and the checkpoint times rise. The refusal cases start from it and break one
// thing at a time, so it has to stay valid itself.
RunRecording sampleRun() {
    RunRecording run;
    RunHeader& h = run.header;
    h.gameVersion = TB_VERSION;
    // Neither this hash nor the seed fits in 32 bits or exactly in a double, so any such narrowing
    // on the way to disk would fail the equality checks.
    h.contentHash = 0x0123456789abcdefull;
    h.mode = 2;
    h.level = 7;
    h.bus = 3;
    h.seed = 0xfedcba9876543210ull;
    h.finished = true;
    h.completionSeconds = 1.25;
    h.clockSeconds = 1;
    h.frames = kFrames;
    h.window = true;
    h.recordedAt = "2025-01-01T12:00:00Z";
    RunStart& s = run.start;
    s.time.time = 123.456;
    s.time.unscaledTime = 130.5;
    s.time.fixedTime = 123.44;
    s.time.frameCount = 7777;
    s.fixedAccumulator = 0.013;
    // One value of each stored type: integer, string and float. The adjacent literals in the
    // second entry join into the single key Level27Time2.
    s.prefs = {{"CASH_TOTAL", std::int32_t(-40)},
               {"Level2"
                "7Time2",
                std::string("1:05")},
               {"MasterVolume", 0.5f}};
    s.randomMode = true;
    s.noPassengers = 5;
    s.currentTimeScale = 1.0f;
    s.mobileController = 1;
    s.touchSteer = -0.5f;
    s.deviceModel = "Pixel";
    s.deviceMemory = 4096;
    s.apiLevel = 34;
    s.reachability = 2;
    s.adSlots = {{1, "pbl-pub-0000000000000000/1000000002", true, 2},
                 {2, "pbl-pub-0000000000000000/1000000003", false, 0}};
    s.adManager = true;
    s.keptRoots = {"AudioManager", "LoadingScreen", "AdsController"};
    // One writer takes the whole run in order, because it stores a frame as its difference from
    // the one before.
    FrameWriter w;
    for (int i = 0; i < kFrames; ++i) w.add(frameAt(i), run.frameBytes);
    // Thirteen poses, the last at x 12 and z -24, which is also the end pose. The final four
    // numbers have unit length: 0.81 + 0.19 = 1.
    for (int i = 0; i <= 12; ++i)
        run.poses.push_back({0.1f * float(i), {{float(i), 0.5f, -2.0f * float(i)}, {0.9f, 0.0f, 0.43589f, 0.0f}}});
    run.splits = {0.4, 0.9, 1.25};
    // Frames count from 0, so the last index is 99; an end at 100 is refused.
    run.end = {kFrames - 1, {{12.0f, 0.5f, -24.0f}, {0.9f, 0.0f, 0.43589f, 0.0f}}, 125.1, 1.0f};
    AdEvent e;
    e.frame = 42;
    e.kind = 8;
    e.format = 1;
    e.unit = "pbl-pub-0000000000000000/1000000002";
    e.creative = 1;
    run.adEvents.push_back(e);
    // push_back copied the first event, so the second keeps its frame, unit and creative and
    // differs only in kind and value.
    e.kind = 5;
    e.value = 31000;
    run.adEvents.push_back(e);
    return run;
}

void expectSameFrame(const RunFrame& a, const RunFrame& b, int i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    EXPECT_EQ(a.dt, b.dt);
    EXPECT_EQ(a.input.keys, b.input.keys);
    EXPECT_EQ(a.input.mouse, b.input.mouse);
    EXPECT_EQ(a.input.mousePosition, b.input.mousePosition);
    EXPECT_EQ(a.input.touches, b.input.touches);
    EXPECT_EQ(a.input.analog, b.input.analog);
    EXPECT_EQ(a.input.keyAxis, b.input.keyAxis);
    EXPECT_EQ(a.input.keyAxisRaw, b.input.keyAxisRaw);
    EXPECT_EQ(a.input.width, b.input.width);
    EXPECT_EQ(a.drive.has_value(), b.drive.has_value());
    // Reading an empty optional is undefined, so the members are compared only when both drives
    // exist; a one-sided drive has already failed the check above.
    if (a.drive && b.drive) {
        EXPECT_EQ(a.drive->throttle, b.drive->throttle);
        EXPECT_EQ(a.drive->steerByKeys, b.drive->steerByKeys);
    }
    EXPECT_EQ(a.taps, b.taps);
}

// Binary mode keeps the bytes as given. The temporary stream closes at the end of its statement,
// so the file is complete before its path is returned, and a second call with the same name
// replaces the content.
std::string writeFile(const tbtest::TempDir& dir, const std::string& name, const std::string& bytes) {
    const auto p = dir.path / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
}

}  // namespace

TEST(ReplayFile, AWrittenRunReadsBackExactlyFrameByFrame) {
    tbtest::TempDir dir;
    const RunRecording run = sampleRun();
    std::string error;
    const auto file = dir.path / "run.tbrun";
    ASSERT_TRUE(ReplayFile::write(file, run, error)) << error;
    RunRecording back;
    ASSERT_TRUE(ReplayFile::read(file, back, error)) << error;

    EXPECT_EQ(back.header.contentHash, run.header.contentHash);
    EXPECT_EQ(back.header.seed, run.header.seed);
    EXPECT_EQ(back.header.mode, 2);
    EXPECT_EQ(back.header.level, 7);
    EXPECT_EQ(back.header.bus, 3);
    EXPECT_TRUE(back.header.finished);
    EXPECT_TRUE(back.header.window);
    EXPECT_EQ(back.header.completionSeconds, 1.25);
    EXPECT_EQ(back.start.time.time, 123.456);
    EXPECT_EQ(back.start.time.frameCount, 7777);
    EXPECT_EQ(back.start.fixedAccumulator, 0.013);
    EXPECT_EQ(back.start.prefs, run.start.prefs);
    EXPECT_TRUE(back.start.randomMode);
    EXPECT_EQ(back.start.noPassengers, 5);
    EXPECT_EQ(back.start.touchSteer, -0.5f);
    EXPECT_EQ(back.start.apiLevel, std::optional<int>(34));
    EXPECT_EQ(back.start.adSlots.size(), 2u);
    EXPECT_TRUE(back.start.adSlots[0].loaded);
    EXPECT_EQ(back.start.keptRoots, run.start.keptRoots);
    // Stops the test on a size mismatch, since the next line indexes the list.
    ASSERT_EQ(back.poses.size(), run.poses.size());
    EXPECT_TRUE(back.poses[5].pose.sameBits(run.poses[5].pose));
    EXPECT_EQ(back.splits, run.splits);
    EXPECT_EQ(back.end.frame, kFrames - 1);
    EXPECT_TRUE(back.end.pose.sameBits(run.end.pose));
    ASSERT_EQ(back.adEvents.size(), 2u);
    EXPECT_EQ(back.adEvents[1].value, 31000);

    FrameReader reader(back.frameBytes);
    RunFrame f;
    int i = 0;
    // The loop ends when next returns false, which alone does not tell the end of the data from a
    // failure; the empty error and the count of 100 below do.
    for (; reader.next(f); ++i) expectSameFrame(f, frameAt(i), i);
    EXPECT_EQ(reader.error(), "");
    EXPECT_EQ(i, kFrames);

    RunHeader head;
    ASSERT_TRUE(ReplayFile::readHeader(file, head, error)) << error;
    EXPECT_EQ(head.level, 7);
    EXPECT_EQ(head.frames, kFrames);
}

TEST(ReplayFile, AFrameKeepsOnlyWhatChangedSoAnIdleFrameIsOneByte) {
    std::string bytes;
    FrameWriter w;
    RunFrame f;
    f.dt = 1.0f / 60.0f;
    w.add(f, bytes);
    // The first frame has no predecessor to match, so its size is set aside and only the repeats
    // are measured.
    const size_t first = bytes.size();
    for (int i = 0; i < 1000; ++i) w.add(f, bytes);
    EXPECT_EQ(bytes.size() - first, 1000u);
    f.drive = ScriptedDrive{1, 0, 0};
    const size_t before = bytes.size();
    w.add(f, bytes);
    EXPECT_EQ(bytes.size() - before, 2u + 1u + 12u) << "mask, second mask, present mark, three floats";
}

// Everything that is not a whole replay of this format, and what the game says of each.
TEST(ReplayFile, BrokenTruncatedOversizedForeignOrLyingFilesAreRefusedWithTheReason) {
    tbtest::TempDir dir;
    const std::string good = ReplayFile::encode(sampleRun());
    // Changes a fresh sample and encodes it again, so the checksum fits the altered content and
    // read has to refuse it for the content itself.
    auto reencoded = [](auto change) {
        RunRecording r = sampleRun();
        change(r);
        return ReplayFile::encode(r);
    };
    std::string random(4096, '\0');
    std::uint32_t x = 12345;
    // A fixed seed gives the same bytes on every run. The unsigned product wraps at 32 bits, and
    // the top byte is taken because the low bits of such a generator repeat quickly.
    for (char& c : random) c = char((x = x * 1103515245u + 12345u) >> 24);
    std::string otherVersion = good;
    // The TBREPLAY mark fills bytes 0 to 7, so the format version starts at byte 8.
    otherVersion[8] = 2;
    std::string damaged = good;
    // Flipping one bit is sure to change the byte, whatever it held, and leaves the length alone.
    damaged[good.size() / 2] ^= 0x40;
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", "", "does not begin with the TBREPLAY mark"},
        {"random bytes", random, "does not begin with the TBREPLAY mark"},
        {"a prefs file", "{\"CASH_TOTAL\": {\"int\": 5}}", "does not begin with the TBREPLAY mark"},
        {"cut in its lead", good.substr(0, 12), "cut short before its header"},
        {"cut in its header", good.substr(0, 40), "cut short inside its header"},
        {"cut in its body", good.substr(0, good.size() / 2), "cut short"},
        {"cut before its checksum", good.substr(0, good.size() - 3), "cut short"},
        {"another format version", otherVersion, "written in replay format 2; this game reads format 1"},
        {"one byte changed", damaged, "checksum does not match"},
        {"bytes after its end", good + "tail", "bytes after its end"},
        {"a mode that is none", reencoded([](RunRecording& r) { r.header.mode = 7; }), "\"mode\""},
        {"more frames said than held", reencoded([](RunRecording& r) { r.header.frames += 1; }), "frames where"},
        {"a time step that is no number", reencoded([](RunRecording& r) {
             // Later frames depend on earlier ones, so the whole run is encoded anew instead of
             // patching one frame. The count stays at 100, leaving the bad step as the only fault;
             // index 30 is reported as frame 31 because the message counts from one.
             FrameWriter w;
             r.frameBytes.clear();
             for (int i = 0; i < kFrames; ++i) {
                 RunFrame f = frameAt(i);
                 if (i == 30) f.dt = std::numeric_limits<float>::quiet_NaN();
                 w.add(f, r.frameBytes);
             }
         }),
         "frame 31: its time step is not a number within range"},
        {"a pose that is no number", reencoded([](RunRecording& r) { r.poses[3].pose.position.y = INFINITY; }),
         "a position is not a number"},
        {"an end after its frames", reencoded([](RunRecording& r) { r.end.frame = kFrames; }), "end lies outside"},
        {"checkpoint times out of order", reencoded([](RunRecording& r) {
             r.splits = {2.0, 1.0};
         }),
         "not in order"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = writeFile(dir, "case.tbrun", c.bytes);
        RunRecording out;
        std::string error;
        EXPECT_FALSE(ReplayFile::read(file, out, error));
        // A backward search from position 0 can match only there, so this checks that the message
        // begins with the file's name.
        EXPECT_EQ(error.rfind(file + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(ReplayFile, AFileOverTheCapIsRefusedBeforeItIsRead) {
    tbtest::TempDir dir;
    const auto file = dir.path / "huge.tbrun";
    { std::ofstream(file) << ReplayFile::encode(sampleRun()); }
    // The stream's own scope has closed it by now, so no late write can follow the resize. The
    // size is one byte over the cap, the smallest that must be refused.
    std::filesystem::resize_file(file, ReplayFile::kMaxFileBytes + 1);  // sparse: no disk used
    RunRecording out;
    std::string error;
    EXPECT_FALSE(ReplayFile::read(file, out, error));
    EXPECT_NE(error.find("more than the 16777216 bytes allowed"), std::string::npos) << error;
}

TEST(ReplayFile, TheLevelListsHeaderReadNeedsOnlyTheHeaderAndNeverWaitsOnAFifo) {
    tbtest::TempDir dir;
    std::string bytes = ReplayFile::encode(sampleRun());
    // The cut must stay shorter than what follows the header, or readHeader would fail as well.
    bytes.resize(bytes.size() - 200);  // the body is broken, the header whole
    const std::string file = writeFile(dir, "cut.tbrun", bytes);
    RunHeader head;
    std::string error;
    EXPECT_TRUE(ReplayFile::readHeader(file, head, error)) << error;
    EXPECT_EQ(head.mode, 2);
    RunRecording run;
    EXPECT_FALSE(ReplayFile::read(file, run, error));

    const auto fifo = dir.path / "fifo.tbrun";
    // Nothing opens the other end, so a plain blocking open for reading would hang the test here;
    // both reads have to refuse by file type.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(ReplayFile::readHeader(fifo, head, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(ReplayFile::read(fifo, run, error));
    EXPECT_NE(error.find("a FIFO"), std::string::npos) << error;
    EXPECT_FALSE(ReplayFile::read(dir.path, run, error));
}

TEST(ReplayFile, WritingNeverGoesThroughALinkOrOverSomethingNotAFile) {
    tbtest::TempDir dir;
    const auto target = dir.path / "elsewhere.txt";
    { std::ofstream(target) << "not the game's"; }
    const auto link = dir.path / "bestrun-parking-0.tbrun";
    std::filesystem::create_symlink(target, link);
    std::string error;
    EXPECT_FALSE(ReplayFile::write(link, sampleRun(), error));
    // A false result alone would not show that the link's target was left alone, so its text is
    // read back too.
    std::ifstream in(target);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "not the game's");
    std::filesystem::create_directory(dir.path / "folder.tbrun");
    EXPECT_FALSE(ReplayFile::write(dir.path / "folder.tbrun", sampleRun(), error));
}
