/*
 * Runs the gallery package against real files in the test's data folder and a scripted picker.
 * WritePicture encodes a plain texture to disk, and the loading tests read it back to compare
 * size, flags and colour. The picker tests queue an answer with SetNextPick, ask for an image,
 * then step the main loop, because the answer arrives through the loop and not inside the call.
 * The saving tests check the reported paths against the file system.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Engine.h"
#include "packages/gallery/PhotoGallery.h"
#include "tests/support/EngineTest.h"

using namespace engine;
using gallery::PhotoGallery;
namespace fs = std::filesystem;

// The queued pick is static state of PhotoGallery, so it outlives a test unless TearDown clears
// it.
class GalleryTest : public citybus::test::EngineTest {
protected:
    void TearDown() override {
        PhotoGallery::ClearNextPick();
        EngineTest::TearDown();
    }
    // Fills the picture with one colour, so a pixel can be checked at any position. PNG is
    // lossless and suits exact colour checks; JPG is lossy, so the test that uses it compares size
    // and flags instead.
    std::string WritePicture(const std::string& name, int w, int h, bool png) {
        Texture2D tex(w, h, TextureFormat::RGB24, false);
        std::vector<Color32> px(static_cast<std::size_t>(w) * h, Color32{200, 100, 50, 255});
        tex.SetPixels32(px);
        auto bytes = png ? tex.EncodeToPNG() : tex.EncodeToJPG();
        std::string path = dataDir + "/" + name;
        // The stream is a temporary that is destroyed at the end of this statement, which flushes
        // and closes the file before the path is returned.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        return path;
    }
};

TEST_F(GalleryTest, LargePictureIsScaledDownToTheLimitKeepingItsShape) {
    auto path = WritePicture("wide.jpg", 3000, 1000, false);
    auto tex = PhotoGallery::LoadImageAtPath(path, 2048, true, true, false);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 2048);
    // The longer side is brought to 2048 and the other follows: 1000 * 2048 / 3000 = 682.67,
    // rounded to 683.
    EXPECT_EQ(tex->height(), 683);
    EXPECT_FALSE(tex->isReadable());
    EXPECT_TRUE(tex->mipmap());
    EXPECT_FALSE(tex->linear());
    EXPECT_EQ(tex->name, "wide.jpg");
}

TEST_F(GalleryTest, SmallPictureKeepsItsSizeAndFlagsAreHonoured) {
    auto path = WritePicture("skin.png", 512, 256, true);
    // The three flags are the reverse of those in the test above, so a swapped or ignored argument
    // shows up in one of the two.
    auto tex = PhotoGallery::LoadImageAtPath(path, 2048, false, false, true);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 512);
    EXPECT_EQ(tex->height(), 256);
    EXPECT_TRUE(tex->isReadable());
    EXPECT_FALSE(tex->mipmap());
    EXPECT_TRUE(tex->linear());
    EXPECT_EQ(tex->GetPixel(10, 10), Color(200 / 255.f, 100 / 255.f, 50 / 255.f, 1.f));
}

TEST_F(GalleryTest, PathWithoutAPictureGivesNone) {
    std::ofstream(dataDir + "/notes.txt") << "shopping list";
    // Opening the stream is enough to create a file of zero bytes, which has a picture's extension
    // but no content.
    std::ofstream(dataDir + "/empty.jpg");
    EXPECT_EQ(PhotoGallery::LoadImageAtPath(dataDir + "/notes.txt"), nullptr);
    EXPECT_EQ(PhotoGallery::LoadImageAtPath(dataDir + "/empty.jpg"), nullptr);
    EXPECT_EQ(PhotoGallery::LoadImageAtPath(dataDir + "/gone.png"), nullptr);
    EXPECT_EQ(PhotoGallery::LoadImageAtPath(""), nullptr);
    EXPECT_EQ(PhotoGallery::LoadImageAtPath(dataDir), nullptr);  // a folder
}

TEST_F(GalleryTest, PickCompletesOnTheNextFrameWithThePathOrEmptyWhenCancelled) {
    PhotoGallery::SetNextPick("/sdcard/DCIM/bus.png");
    std::vector<std::string> got;
    ASSERT_TRUE(PhotoGallery::GetImageFromGallery([&](const std::string& p) { got.push_back(p); }));
    // The callback must not run inside the request itself; callers may rely on returning first.
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(PhotoGallery::IsMediaPickerBusy());
    // A request made while one is open is refused. Its callback marks its path with "second:", so
    // a stray call would be visible in the list compared below.
    EXPECT_FALSE(PhotoGallery::GetImageFromGallery([&](const std::string& p) { got.push_back("second:" + p); }));
    MainLoop::Step();
    EXPECT_EQ(got, std::vector<std::string>{"/sdcard/DCIM/bus.png"});
    EXPECT_FALSE(PhotoGallery::IsMediaPickerBusy());

    PhotoGallery::SetNextPick("");
    ASSERT_TRUE(PhotoGallery::GetImageFromGallery([&](const std::string& p) { got.push_back(p); }));
    MainLoop::Step();
    // The list already holds the first path, so an empty last entry proves that cancelling still
    // calls back.
    EXPECT_EQ(got.back(), "");
}

TEST_F(GalleryTest, AnEngineResetClosesAnOpenPicker) {
    ASSERT_TRUE(PhotoGallery::GetImageFromGallery([](const std::string&) {}));
    MainLoop::Reset();
    EXPECT_FALSE(PhotoGallery::IsMediaPickerBusy());
}

TEST_F(GalleryTest, SavesIntoTheAlbumWithoutOverwriting) {
    std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xD9};
    std::string first, second;
    ASSERT_TRUE(PhotoGallery::SaveImageToGallery(jpeg, "ORVA-Main", "shot 01-May-2024 101500.jpg", &first));
    // The same album and name are used twice on purpose: the second save must choose another name
    // and report it through the last argument.
    ASSERT_TRUE(PhotoGallery::SaveImageToGallery(jpeg, "ORVA-Main", "shot 01-May-2024 101500.jpg", &second));
    EXPECT_EQ(fs::path(first), fs::path(PhotoGallery::GalleryRoot()) / "ORVA-Main" / "shot 01-May-2024 101500.jpg");
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::exists(first));
    EXPECT_TRUE(fs::exists(second));
    EXPECT_EQ(fs::file_size(first), 4u);

    auto tex = std::make_shared<Texture2D>(8, 8);
    std::string png;
    ASSERT_TRUE(PhotoGallery::SaveImageToGallery(tex, "Skins", "body.png", &png));
    EXPECT_NE(PhotoGallery::LoadImageAtPath(png), nullptr);
}

TEST_F(GalleryTest, RefusesNamesThatLeaveTheAlbum) {
    std::vector<std::uint8_t> bytes = {1, 2, 3};
    // Covers parent steps, both kinds of slash and empty names, each tried as album or file name.
    const std::pair<std::string, std::string> bad[] = {
        {"../outside", "a.jpg"}, {"album", "../../a.jpg"}, {"al/bum", "a.jpg"}, {"album", "sub/a.jpg"},
        {"album", "a\\b.jpg"}, {"", "a.jpg"}, {"album", ""}, {"..", "a.jpg"}, {"album", ".."},
    };
    for (const auto& [album, file] : bad)
        EXPECT_FALSE(PhotoGallery::SaveImageToGallery(bytes, album, file)) << album << " / " << file;
    // A false result alone would not show that nothing was written, so the disk is checked too.
    EXPECT_FALSE(fs::exists(fs::path(dataDir) / "outside"));
    EXPECT_FALSE(fs::exists(fs::path(dataDir) / "a.jpg"));
    EXPECT_FALSE(PhotoGallery::SaveImageToGallery(std::vector<std::uint8_t>{}, "album", "a.jpg"));
}
