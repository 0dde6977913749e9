#pragma once
// The phone's photo gallery as the game sees it. There is no picker UI on this machine: the
// picked path is set by the test hook SetNextPick, or else read from the environment variable
// CITYBUS_GALLERY_PICK; with neither the pick is cancelled. Saved pictures go to
// <data folder>/Gallery/<album>/<file name>.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/media/Texture2D.h"

namespace gallery {

class PhotoGallery {
public:
    using PickCallback = std::function<void(const std::string& path)>;

    // Opens the picker for one image. The callback runs on the main thread in the next frame with
    // the chosen path, or the empty text when the player cancels. False (no callback) while
    // another pick is open.
    static bool GetImageFromGallery(PickCallback callback, const std::string& title = "",
                                    const std::string& mime = "image/*");
    static bool IsMediaPickerBusy();
    // What the next pick answers ("" = cancel); stays until cleared.
    static void SetNextPick(std::string path);
    static void ClearNextPick();

    // The picture at `path`, shrunk so its longest side is at most maxSize (no limit when
    // maxSize <= 0), aspect kept. None when the file is missing or holds no PNG/JPEG picture.
    static std::shared_ptr<engine::Texture2D> LoadImageAtPath(const std::string& path, int maxSize = 2048,
                                                             bool markTextureNonReadable = true,
                                                             bool generateMipmaps = true,
                                                             bool linearColorSpace = false);

    // Writes the picture into the album; an existing picture of that name is kept and the new
    // one gets a numbered name. Album and file name must be plain names (no separators, no "..").
    static bool SaveImageToGallery(const std::vector<std::uint8_t>& bytes, const std::string& album,
                                   const std::string& fileName, std::string* savedPath = nullptr);
    // Encoded as PNG when the name ends in ".png", else as JPEG.
    static bool SaveImageToGallery(const std::shared_ptr<engine::Texture2D>& texture, const std::string& album,
                                   const std::string& fileName, std::string* savedPath = nullptr);

    static std::string GalleryRoot();

private:
    static inline std::optional<std::string> nextPick_;
    static inline std::weak_ptr<int> openPick_;
};

}  // namespace gallery
