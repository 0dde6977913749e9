/*
 * Checks that pixels survive encoding, decoding, copying and resizing, and that bad input is
 * refused without harm to the texture. Two helpers build the pictures: one with sharp differences
 * for lossless comparison, one smooth enough for JPEG. Texture rows run from the bottom up while
 * image files run from the top down, so several tests are arranged to show a flip. Textures can
 * also give up script access, after which their pixels are reached by blitting to a render target
 * and reading that back.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <stb_image.h>

#include "engine/media/Graphics.h"
#include "engine/media/RenderTexture.h"
#include "engine/media/Sprite.h"
#include "engine/media/Texture2D.h"
#include "tests/support/EngineTest.h"

using namespace engine;

namespace {

// Every pixel different, so a flipped, shifted or channel-swapped round trip shows.
std::shared_ptr<Texture2D> Pattern(int w, int h, TextureFormat f = TextureFormat::RGBA32) {
    auto tex = std::make_shared<Texture2D>(w, h, f, false);
    std::vector<Color32> px(static_cast<std::size_t>(w) * h);
    // Red grows along x and green along y, so a flip or a swap shows. In a 5 by 3 picture the
    // pixel (4,2) becomes 255, 255, 28 + 26 = 54 and 255 - 6 = 249. The max keeps a picture one
    // pixel wide or high from dividing by zero.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<std::size_t>(y) * w + x] = {static_cast<std::uint8_t>(x * 255 / std::max(1, w - 1)),
                                                        static_cast<std::uint8_t>(y * 255 / std::max(1, h - 1)),
                                                        static_cast<std::uint8_t>((x * 7 + y * 13) % 256),
                                                        static_cast<std::uint8_t>(255 - (x + y) % 128)};
    tex->SetPixels32(px);
    tex->Apply();
    return tex;
}

// A smooth picture survives JPEG well enough to compare pixel by pixel.
std::shared_ptr<Texture2D> Gradient(int w, int h) {
    auto tex = std::make_shared<Texture2D>(w, h, TextureFormat::RGB24, false);
    // Divides by w - 1 and h - 1, so both sides must be at least 2.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            tex->SetPixel(x, y, Color(static_cast<float>(x) / (w - 1), static_cast<float>(y) / (h - 1), 0.5f));
    return tex;
}

}  // namespace

class MediaTexture : public citybus::test::EngineTest {};

TEST_F(MediaTexture, PngRoundTripIsExactIncludingAlphaAndRowOrder) {
    auto src = Pattern(37, 21);
    auto png = src->EncodeToPNG();
    ASSERT_GT(png.size(), 8u);
    // A PNG starts with a non-text byte, and its name follows from index 1.
    EXPECT_EQ(png[1], 'P');

    // The starting size does not matter: loading replaces it with the size of the picture.
    Texture2D back(2, 2);
    ASSERT_TRUE(back.LoadImage(png));
    EXPECT_EQ(back.width(), 37);
    EXPECT_EQ(back.height(), 21);
    EXPECT_EQ(back.format(), TextureFormat::RGBA32);
    EXPECT_EQ(back.GetPixels32(), src->GetPixels32());
}

TEST_F(MediaTexture, RowZeroIsTheBottomOfTheEncodedPicture) {
    auto src = Pattern(5, 3);
    auto png = src->EncodeToPNG();
    int w = 0, h = 0, comp = 0;
    // Decoded with stb_image directly, because a round trip through LoadImage would hide two flips
    // that cancel out. The final 4 asks for four channels whatever the file holds, so the first
    // four bytes are one RGBA pixel.
    stbi_uc* file = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &comp, 4);
    ASSERT_NE(file, nullptr);
    // The file's first row is the top of the picture: the texture's last row.
    const Color32 topLeft = src->GetPixels32()[static_cast<std::size_t>(2) * 5];
    EXPECT_EQ((Color32{file[0], file[1], file[2], file[3]}), topLeft);
    stbi_image_free(file);
}

TEST_F(MediaTexture, JpegRoundTripKeepsSizeAndApproximatePixels) {
    auto src = Gradient(64, 48);
    auto jpg = src->EncodeToJPG(90);
    ASSERT_GT(jpg.size(), 3u);
    // These two bytes are the marker that begins a JPEG.
    EXPECT_EQ(jpg[0], 0xFF);
    EXPECT_EQ(jpg[1], 0xD8);

    Texture2D back(2, 2, TextureFormat::RGBA32, false);
    ASSERT_TRUE(back.LoadImage(jpg));
    ASSERT_EQ(back.width(), 64);
    ASSERT_EQ(back.height(), 48);
    // JPEG carries no alpha, so the texture changes to an opaque format and alpha reads 1 below.
    EXPECT_EQ(back.format(), TextureFormat::RGB24);
    // All four corners are probed, so a picture flipped either way cannot pass.
    const int probes[][2] = {{0, 0}, {63, 0}, {0, 47}, {63, 47}, {32, 24}, {10, 40}};
    for (auto [x, y] : probes) {
        Color a = src->GetPixel(x, y), b = back.GetPixel(x, y);
        EXPECT_NEAR(a.r, b.r, 0.05f) << x << "," << y;
        EXPECT_NEAR(a.g, b.g, 0.05f) << x << "," << y;
        EXPECT_NEAR(a.b, b.b, 0.05f) << x << "," << y;
        EXPECT_FLOAT_EQ(b.a, 1.f);
    }
    // Lower quality, smaller file.
    EXPECT_LT(src->EncodeToJPG(10).size(), jpg.size());
}

TEST_F(MediaTexture, BytesThatAreNoPictureAreRefusedAndLeaveTheTextureAsItWas) {
    auto tex = Pattern(4, 4);
    const auto before = tex->GetPixels32();
    // Empty, plain text, and two that begin like a real PNG or JPEG and then break off. Those two
    // give their length explicitly: the PNG bytes contain zeros, which would otherwise end the
    // string early.
    const std::string cases[] = {"", "not a picture at all", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
                                 std::string("\xFF\xD8\xFF\xE0garbage", 11)};
    for (const auto& bytes : cases) {
        EXPECT_FALSE(tex->LoadImage(bytes)) << bytes.size();
        // A failed load must not resize first: size and pixels are compared after each attempt.
        EXPECT_EQ(tex->width(), 4);
        EXPECT_EQ(tex->GetPixels32(), before);
    }
    // A PNG cut in half is refused too.
    auto png = Pattern(16, 16)->EncodeToPNG();
    png.resize(png.size() / 2);
    EXPECT_FALSE(tex->LoadImage(png));
}

TEST_F(MediaTexture, NonReadableTextureRefusesScriptAccessButStillBlitsForAReadableCopy) {
    auto src = Pattern(8, 6);
    const auto expected = src->GetPixels32();
    // The second argument gives up script access. The expected pixels were fetched above, while
    // reading was still allowed.
    src->Apply(true, true);
    EXPECT_FALSE(src->isReadable());
    EXPECT_THROW(src->GetPixel(0, 0), TextureNotReadableException);
    EXPECT_THROW(src->SetPixels32(expected), TextureNotReadableException);
    // Encoding reports the lost access with an empty result, whereas the pixel calls throw.
    EXPECT_TRUE(src->EncodeToJPG().empty());
    EXPECT_TRUE(src->EncodeToPNG().empty());

    // The readable-copy flow: temporary target, blit, read back, restore.
    auto previous = RenderTexture::active;
    auto rt = RenderTexture::GetTemporary(src->width(), src->height());
    Graphics::Blit(src, rt);
    // ReadPixels takes its data from the active target, so the temporary one has to be active
    // before the read.
    RenderTexture::active = rt;
    auto copy = std::make_shared<Texture2D>(src->width(), src->height());
    copy->ReadPixels(Rect(0, 0, static_cast<float>(src->width()), static_cast<float>(src->height())), 0, 0);
    copy->Apply();
    // Restored before the release, so that the active target is never one already handed back.
    RenderTexture::active = previous;
    RenderTexture::ReleaseTemporary(rt);

    EXPECT_TRUE(copy->isReadable());
    EXPECT_EQ(copy->GetPixels32(), expected);
    EXPECT_FALSE(copy->EncodeToJPG(75).empty());
}

TEST_F(MediaTexture, LoadImageCanMarkNonReadableAndKeepsMipmapChoice) {
    auto png = Pattern(16, 8)->EncodeToPNG();
    Texture2D tex(2, 2, TextureFormat::RGBA32, true);
    // Loading replaces size and content but keeps the mipmap choice made in the constructor; the
    // second argument drops script access once the picture is in.
    ASSERT_TRUE(tex.LoadImage(png, true));
    EXPECT_FALSE(tex.isReadable());
    EXPECT_TRUE(tex.mipmap());
    EXPECT_EQ(tex.mipmapCount(), 5);  // 16, 8, 4, 2, 1
    Texture2D flat(2, 2, TextureFormat::RGBA32, false);
    EXPECT_EQ(flat.mipmapCount(), 1);
}

TEST_F(MediaTexture, ScaleDownKeepsAspectAndNeverEnlarges) {
    // The longer side becomes the limit and the other is rounded: 1000 * 2048 / 3000 = 682.7 gives
    // 683, and 3 * 4 / 9 = 1.3 gives 1. Pictures already within the limit keep their size.
    struct Case { int w, h, max, ew, eh; } cases[] = {
        {3000, 1000, 2048, 2048, 683}, {1000, 3000, 2048, 683, 2048}, {800, 600, 2048, 800, 600},
        {2048, 2048, 2048, 2048, 2048}, {9, 3, 4, 4, 1},
    };
    for (auto c : cases) {
        Texture2D tex(c.w, c.h, TextureFormat::RGB24, false);
        // Also returns true when there was nothing to shrink, as for 800 by 600.
        ASSERT_TRUE(tex.ScaleDownToFit(c.max));
        EXPECT_EQ(tex.width(), c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(tex.height(), c.eh) << c.w << "x" << c.h;
        // Storage takes four bytes a pixel even for RGB24, and it has to shrink along with the
        // size.
        EXPECT_EQ(tex.GetRawTextureData().size(), static_cast<std::size_t>(c.ew) * c.eh * 4);
    }
}

TEST_F(MediaTexture, ResampleKeepsAFlatColour) {
    Texture2D tex(10, 10, TextureFormat::RGBA32, false);
    tex.SetPixels(std::vector<Color>(100, Color(0.2f, 0.6f, 1.f, 1.f)));
    // Neither side divides evenly, so filter weights that did not add up to one would change the
    // flat colour.
    ASSERT_TRUE(tex.Resample(3, 7));
    for (const Color& c : tex.GetPixels()) {
        EXPECT_NEAR(c.r, 0.2f, 0.01f);
        EXPECT_NEAR(c.g, 0.6f, 0.01f);
        EXPECT_NEAR(c.b, 1.f, 0.01f);
    }
}

TEST_F(MediaTexture, SpriteOverAWholeTextureAndRectsOutsideRefused) {
    auto tex = std::make_shared<Texture2D>(128, 64);
    auto s = Sprite::Create(tex, Rect(0, 0, 128, 64), Vector2(0.5f, 0.5f), 100.f);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->texture(), tex);
    EXPECT_EQ(s->rect(), Rect(0, 0, 128, 64));
    // The pivot goes in as a fraction of the rect and comes out in pixels: half of 128 and half of
    // 64.
    EXPECT_EQ(s->pivot(), Vector2(64, 32));
    EXPECT_FLOAT_EQ(s->pixelsPerUnit(), 100.f);

    // Refused in turn: a rect reaching x = 129 in a texture 128 wide, a rect without width, and a
    // missing texture.
    EXPECT_FALSE(Sprite::Create(tex, Rect(1, 0, 128, 64), Vector2(0.5f, 0.5f)));
    EXPECT_FALSE(Sprite::Create(tex, Rect(0, 0, 0, 64), Vector2(0.5f, 0.5f)));
    EXPECT_FALSE(Sprite::Create(nullptr, Rect(0, 0, 1, 1), Vector2(0.5f, 0.5f)));
    EXPECT_TRUE(Debug::Contains("Sprite.Create"));
}

TEST_F(MediaTexture, OpaqueFormatsIgnoreAlphaWrites) {
    Texture2D tex(2, 2, TextureFormat::RGB24, false);
    tex.SetPixel(1, 1, Color(1, 0, 0, 0.25f));
    EXPECT_FLOAT_EQ(tex.GetPixel(1, 1).a, 1.f);
    // Out-of-range reads clamp to the edge.
    EXPECT_EQ(tex.GetPixel(5, 5), tex.GetPixel(1, 1));
}
