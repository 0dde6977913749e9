#include "packages/gallery/PhotoGallery.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/FileUtil.h"
#include "engine/core/MainLoop.h"

namespace gallery {

namespace fs = std::filesystem;

namespace {

bool IsPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find("..") != std::string::npos) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0' || c == ':') return false;
    return true;
}

bool EndsWithPng(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".png";
}

}  // namespace

std::string PhotoGallery::GalleryRoot() { return engine::Application::persistentDataPath() + "/Gallery"; }

void PhotoGallery::SetNextPick(std::string path) { nextPick_ = std::move(path); }

void PhotoGallery::ClearNextPick() { nextPick_.reset(); }

// The open pick lives in the posted completion, so an engine reset that drops posted work also
// closes the picker.
bool PhotoGallery::IsMediaPickerBusy() { return !openPick_.expired(); }

bool PhotoGallery::GetImageFromGallery(PickCallback callback, const std::string&, const std::string&) {
    if (IsMediaPickerBusy()) return false;
    std::string picked;
    if (nextPick_) {
        picked = *nextPick_;
    } else if (const char* env = std::getenv("CITYBUS_GALLERY_PICK")) {
        picked = env;
    }
    auto token = std::make_shared<int>(0);
    openPick_ = token;
    engine::MainLoop::Post([callback = std::move(callback), picked, token]() mutable {
        token.reset();
        if (callback) callback(picked);
    });
    return true;
}

std::shared_ptr<engine::Texture2D> PhotoGallery::LoadImageAtPath(const std::string& path, int maxSize,
                                                                bool markTextureNonReadable, bool generateMipmaps,
                                                                bool linearColorSpace) {
    std::string bytes;
    if (path.empty() || !engine::ReadFile(path, bytes) || bytes.empty()) return nullptr;
    auto tex = std::make_shared<engine::Texture2D>(2, 2, engine::TextureFormat::RGBA32, generateMipmaps, linearColorSpace);
    if (!tex->LoadImage(bytes)) return nullptr;
    if (maxSize > 0) tex->ScaleDownToFit(maxSize);
    tex->name = fs::path(path).filename().string();
    tex->Apply(generateMipmaps, markTextureNonReadable);
    return tex;
}

bool PhotoGallery::SaveImageToGallery(const std::vector<std::uint8_t>& bytes, const std::string& album,
                                      const std::string& fileName, std::string* savedPath) {
    if (!IsPlainName(album) || !IsPlainName(fileName)) {
        engine::Debug::LogError("Gallery: refusing album or file name \"" + album + "\" / \"" + fileName + "\"");
        return false;
    }
    if (bytes.empty()) return false;
    std::error_code ec;
    const fs::path dir = fs::path(GalleryRoot()) / album;
    fs::create_directories(dir, ec);
    if (ec) return false;
    fs::path target = dir / fileName;
    const std::string stem = target.stem().string(), ext = target.extension().string();
    for (int n = 1; fs::exists(target, ec); ++n) target = dir / (stem + " (" + std::to_string(n) + ")" + ext);
    if (!engine::WriteFileAtomic(target.string(), std::string(bytes.begin(), bytes.end()))) return false;
    if (savedPath) *savedPath = target.string();
    return true;
}

bool PhotoGallery::SaveImageToGallery(const std::shared_ptr<engine::Texture2D>& texture, const std::string& album,
                                      const std::string& fileName, std::string* savedPath) {
    if (!texture) return false;
    auto bytes = EndsWithPng(fileName) ? texture->EncodeToPNG() : texture->EncodeToJPG();
    return SaveImageToGallery(bytes, album, fileName, savedPath);
}

}  // namespace gallery
