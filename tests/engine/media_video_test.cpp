/*
 * Tests reading the duration from an MP4 header and the player that runs on that duration. The
 * helpers assemble tiny files box by box, with just enough structure for the header reader and no
 * picture data. The fixture writes them to disk and builds a player whose callbacks append to one
 * event list, so tests can check both the kind and the order of events. Play only asks for a
 * start; the started or error event comes with a later frame, so the tests step the loop before
 * they look.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Engine.h"
#include "engine/media/Mp4Info.h"
#include "engine/media/VideoPlayer.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

// Appends the highest byte first, as MP4 boxes require: 1000 is written as 00 00 03 E8.
void Put32(std::string& s, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>((v >> (i * 8)) & 0xFF));
}
void Put64(std::string& s, std::uint64_t v) {
    for (int i = 7; i >= 0; --i) s.push_back(static_cast<char>((v >> (i * 8)) & 0xFF));
}
std::string Box(const std::string& type, const std::string& body) {
    std::string s;
    // The size field counts its own four bytes and the four of the type. A version 0 movie header
    // has a body of 100 bytes and is written as 108.
    Put32(s, static_cast<std::uint32_t>(8 + body.size()));
    return s + type + body;
}
std::string Mvhd(int version, std::uint32_t timescale, std::uint64_t duration) {
    std::string b;
    b.push_back(static_cast<char>(version));
    b.append(3, '\0');
    // Version 1 widens the two timestamps and the duration to 64 bits; the timescale stays at 32
    // in both.
    if (version == 1) {
        Put64(b, 0);
        Put64(b, 0);
        Put32(b, timescale);
        Put64(b, duration);
    } else {
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, timescale);
        // Keeps the low 32 bits, so a longer duration has to use version 1.
        Put32(b, static_cast<std::uint32_t>(duration));
    }
    b.append(80, '\0');  // rate, volume, matrix, next track id
    return Box("mvhd", b);
}
// ftyp, then a media box before the movie box, as encoders often write it.
std::string Mp4(int version, std::uint32_t timescale, std::uint64_t duration) {
    // The brand list contains zero bytes, so its length of 20 is given. To get past the media box
    // a reader must skip by its size.
    return Box("ftyp", std::string("isom\0\0\2\0isomiso2mp41", 20)) + Box("mdat", std::string(333, 'x')) +
           Box("moov", Mvhd(version, timescale, duration) + Box("trak", std::string(16, '\0')));
}

}  // namespace

class MediaVideo : public citybus::test::EngineTest {
protected:
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = dataDir + "/" + name;
        // Binary mode keeps newline bytes unchanged. The stream is a temporary that closes at the
        // end of the statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    VideoPlayer* MakePlayer() {
        auto* go = GameObject::Create("Player");
        auto* p = go->AddComponent<VideoPlayer>();
        p->playOnAwake = false;
        p->source = VideoSource::Url;
        // The callbacks capture the fixture and share its event list, so a test with two players
        // from this helper could not tell their events apart.
        p->started += [this](VideoPlayer*) { events.push_back("started"); };
        p->loopPointReached += [this](VideoPlayer*) { events.push_back("ended"); };
        p->errorReceived += [this](VideoPlayer*, const std::string& m) { events.push_back("error:" + m); };
        return p;
    }
    std::vector<std::string> events;
};

TEST_F(MediaVideo, HeaderDurationFromBothMovieHeaderVersions) {
    // Seconds are duration over timescale: 450000 / 90000 = 5. The last duration is 2^32, one more
    // than 32 bits can hold, and shows that the wide field is read whole.
    struct Case { int version; std::uint32_t scale; std::uint64_t duration; double seconds; } cases[] = {
        {0, 1000, 2500, 2.5}, {0, 600, 1800, 3.0}, {1, 90000, 450000, 5.0}, {1, 1000, 0x1'0000'0000ull, 4294967.296},
    };
    for (auto c : cases) {
        auto info = Mp4Info::Read(Write("v.mp4", Mp4(c.version, c.scale, c.duration)));
        ASSERT_TRUE(info.ok) << info.error;
        EXPECT_DOUBLE_EQ(info.duration, c.seconds);
    }
}

TEST_F(MediaVideo, FilesThatAreNoMovieAreRejected) {
    const std::string noMoov = Box("ftyp", "isom0000") + Box("mdat", "xxxx");
    const std::string noFtyp = Box("moov", Mvhd(0, 1000, 1000));
    // A timescale of zero leaves the duration without a meaning, as it would be divided by it.
    const std::string zeroScale = Mp4(0, 0, 1000);
    std::string truncated = Mp4(0, 1000, 1000);
    // Cuts away the 24-byte track box and 66 of the 80 zero bytes that end the movie header.
    // Timescale and duration are still there, so the file has to be refused because its boxes
    // claim more bytes than it has.
    truncated.resize(truncated.size() - 90);
    for (const auto& bytes : {std::string(), std::string("hello"), noMoov, noFtyp, zeroScale, truncated})
        EXPECT_FALSE(Mp4Info::Read(Write("bad.mp4", bytes)).ok) << bytes.size();
    EXPECT_FALSE(Mp4Info::Read(dataDir + "/missing.mp4").ok);
}

TEST_F(MediaVideo, PlaysForItsDurationThenRaisesTheEndOnce) {
    auto* p = MakePlayer();
    p->url = Write("ad.mp4", Mp4(0, 1000, 2000));
    p->Play();
    EXPECT_TRUE(events.empty());  // starting takes a frame
    MainLoop::Step();
    ASSERT_EQ(events, std::vector<std::string>{"started"});
    EXPECT_TRUE(p->isPlaying());
    EXPECT_DOUBLE_EQ(p->length(), 2.0);

    MainLoop::RunFor(1.9);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(events.size(), 1u);
    // 1.9 s stayed short of the two-second end; this run crosses it.
    MainLoop::RunFor(0.2);
    EXPECT_EQ(events, (std::vector<std::string>{"started", "ended"}));
    EXPECT_FALSE(p->isPlaying());
    // Running on shows that the end is not reported again in later frames.
    MainLoop::RunFor(3);
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(MediaVideo, LoopingRestartsAndReportsEveryLoop) {
    auto* p = MakePlayer();
    p->url = "file://" + Write("loop.mp4", Mp4(1, 100, 50));
    p->isLooping = true;
    p->Play();
    MainLoop::RunFor(1.6);  // half-second video: three ends in 1.6 s
    EXPECT_EQ(std::count(events.begin(), events.end(), "ended"), 3);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_LT(p->time(), 0.5);
}

TEST_F(MediaVideo, MissingOrBrokenFileRaisesErrorAndNeverStarts) {
    auto* p = MakePlayer();
    p->url = dataDir + "/nothing-here.mp4";
    p->Play();
    MainLoop::Step(3);
    ASSERT_EQ(events.size(), 1u);
    // A search limited to position 0 finds the text only as a prefix.
    EXPECT_EQ(events[0].rfind("error:", 0), 0u);
    EXPECT_FALSE(p->isPlaying());

    events.clear();
    p->url = Write("text.mp4", "this is not a movie");
    p->Play();
    MainLoop::Step(2);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].find("Not an MP4"), std::string::npos);

    events.clear();
    // The .invalid domain is reserved and never resolves, so the outcome does not depend on a
    // network.
    p->url = "https://example.invalid/ad.mp4";
    p->Play();
    MainLoop::Step(2);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].rfind("error:", 0), 0u);
}

TEST_F(MediaVideo, DefaultClockIgnoresTimeScaleGameClockDoesNot) {
    auto clip = std::make_shared<VideoClip>();
    clip->length = 1.0;
    auto* device = MakePlayer();
    device->source = VideoSource::VideoClip;
    device->clip = clip;
    // Built by hand, so it does not write to the event list. Its source is left at the default,
    // which plays the clip.
    auto* game = GameObject::Create("Game")->AddComponent<VideoPlayer>();
    game->playOnAwake = false;
    game->clip = clip;
    game->timeUpdateMode = VideoTimeUpdateMode::GameTime;
    Time::timeScale = 0.f;
    device->Play();
    game->Play();
    // Longer than the one-second clip, yet at time scale 0 only the player on its default clock
    // reaches the end.
    MainLoop::RunFor(1.5);
    EXPECT_FALSE(device->isPlaying());
    EXPECT_TRUE(game->isPlaying());
    EXPECT_DOUBLE_EQ(game->time(), 0.0);
}

TEST_F(MediaVideo, PauseHoldsTimeAndStopRewinds) {
    auto clip = std::make_shared<VideoClip>();
    clip->length = 10.0;
    auto* p = MakePlayer();
    p->source = VideoSource::VideoClip;
    p->clip = clip;
    p->Play();
    MainLoop::RunFor(1.0);
    p->Pause();
    const double at = p->time();
    MainLoop::RunFor(1.0);
    // Exact equality: not even one frame may be added while paused.
    EXPECT_DOUBLE_EQ(p->time(), at);
    // Play after a pause carries on from the held time, while Stop below goes back to 0.
    p->Play();
    MainLoop::RunFor(0.5);
    EXPECT_GT(p->time(), at);
    EXPECT_EQ(std::count(events.begin(), events.end(), "started"), 1);  // resuming is no new start
    p->Stop();
    EXPECT_DOUBLE_EQ(p->time(), 0.0);
    EXPECT_FALSE(p->isPlaying());
}
