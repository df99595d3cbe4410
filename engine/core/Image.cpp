#include "engine/core/Image.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"

namespace eng {
namespace {

constexpr uint32_t kLargestSide = Image::kLargestSide;

uint32_t bigEndian32(const unsigned char* bytes) {
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

bool sideFits(uint32_t side) { return side >= 1 && side <= kLargestSide; }

const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// A PNG's size sits in its IHDR chunk, right after the signature. The
// game's pictures are PNG files: anything else is refused, and `problem`
// says why.
bool readPngSize(const std::string& path, int& w, int& h, std::string& problem) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24];
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || !std::equal(kPngSignature, kPngSignature + 8, head) ||
        std::string(head + 12, head + 16) != "IHDR") {
        problem = "not a PNG picture";
        return false;
    }
    uint32_t width = bigEndian32(head + 16), height = bigEndian32(head + 20);
    if (!sideFits(width) || !sideFits(height)) {
        problem = "its header gives a size of " + std::to_string(width) + "x" + std::to_string(height) +
                  ", beyond 1 to " + std::to_string(kLargestSide) + " pixels a side";
        return false;
    }
    w = static_cast<int>(width);
    h = static_cast<int>(height);
    return true;
}

// The decoder reads on past the end of a truncated file (a short read is not
// an error to it) and can then loop on stale bytes for ever, so every chunk
// must lie wholly inside the file, from the header to the end mark, before
// the decoder sees it. Returns what is wrong, empty for a sound file.
std::string pngLayoutProblem(const std::string& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 8 || !std::equal(kPngSignature, kPngSignature + 8, data)) return "not a PNG picture";
    bool sawData = false;
    for (size_t at = 8;;) {
        if (bytes.size() - at < 12) return "it ends inside a chunk";
        uint32_t length = bigEndian32(data + at);
        if (length > bytes.size() - at - 12) return "it ends inside a chunk";
        std::string type = bytes.substr(at + 4, 4);
        if (at == 8 && type != "IHDR") return "it does not start with its header";
        // Also here for readers that decode without asking the size first (the window's icon).
        if (at == 8 && (length < 8 || !sideFits(bigEndian32(data + 16)) || !sideFits(bigEndian32(data + 20))))
            return "its header gives a size beyond 1 to " + std::to_string(kLargestSide) + " pixels a side";
        sawData = sawData || type == "IDAT";
        at += 12 + size_t(length);
        if (type == "IEND") return sawData ? std::string() : "it holds no pixels";
    }
}

// An SDL stream into memory: the PNG is made there, so that every step of
// writing the file is ours to check (the encoder does not check its writes).
struct MemoryStream {
    std::string bytes;
    size_t at = 0;

    static MemoryStream& of(SDL_RWops* rw) { return *static_cast<MemoryStream*>(rw->hidden.unknown.data1); }
    static Sint64 size(SDL_RWops* rw) { return static_cast<Sint64>(of(rw).bytes.size()); }
    static Sint64 seek(SDL_RWops* rw, Sint64 offset, int whence) {
        MemoryStream& m = of(rw);
        Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? Sint64(m.at) : Sint64(m.bytes.size());
        if (base + offset < 0) return SDL_SetError("seek before the start");
        m.at = static_cast<size_t>(base + offset);
        return static_cast<Sint64>(m.at);
    }
    static size_t read(SDL_RWops*, void*, size_t, size_t) { return 0; }
    static size_t write(SDL_RWops* rw, const void* data, size_t size, size_t count) {
        MemoryStream& m = of(rw);
        const size_t length = size * count;
        if (m.bytes.size() < m.at + length) m.bytes.resize(m.at + length);
        std::memcpy(m.bytes.data() + m.at, data, length);
        m.at += length;
        return count;
    }
    static int close(SDL_RWops* rw) {
        SDL_FreeRW(rw);
        return 0;
    }
};

bool encodePng(SDL_Surface* surface, std::string& bytes) {
    MemoryStream memory;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return false;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &memory;
    rw->size = MemoryStream::size;
    rw->seek = MemoryStream::seek;
    rw->read = MemoryStream::read;
    rw->write = MemoryStream::write;
    rw->close = MemoryStream::close;
    bool ok = IMG_SavePNG_RW(surface, rw, 1) == 0;
    bytes = std::move(memory.bytes);
    return ok && !bytes.empty();
}

// Writes a file of its own beside `path`, syncs it and renames it over
// `path`, so that a reader or a crash sees the old picture or the new one.
// Only a regular file is ever replaced: never a folder, a pipe, a device,
// nor a link (which could name any of them). Returns the problem, empty
// when the file is written.
std::string replaceFile(const std::string& path, const std::string& bytes) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return "will not replace " + path + ": it is not a regular file";
    std::string temporary = path + ".XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return systemProblem("cannot create a file beside", path);
    // mkstemp makes it for its owner only; a picture is for anyone to see.
    if (::fchmod(fd, 0644) != 0) {
        std::string problem = systemProblem("cannot write", path);
        ::close(fd);
        ::unlink(temporary.c_str());
        return problem;
    }
    return writeThenRename(fd, temporary, path, bytes);
}

// The PNG of the image written to `path`; the problem, empty when written.
std::string writePng(const Image& image, const std::string& path, Uint32 fileFormat) {
    if (image.empty()) return "no pixels to write";
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                             image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* converted = source ? SDL_ConvertSurfaceFormat(source, fileFormat, 0) : nullptr;
    SDL_FreeSurface(source);
    if (!converted) return std::string("cannot convert the pixels: ") + SDL_GetError();
    std::string bytes;
    const bool encoded = encodePng(converted, bytes);
    SDL_FreeSurface(converted);
    if (!encoded) return std::string("cannot encode the picture: ") + IMG_GetError();
    return replaceFile(path, bytes);
}

bool savePngAs(const Image& image, const std::string& path, Uint32 fileFormat, std::string* problem) {
    const std::string why = writePng(image, path, fileFormat);
    if (why.empty()) return true;
    log("cannot save %s: %s", path.c_str(), why.c_str());
    if (problem) *problem = why;
    return false;
}

}  // namespace

Image Image::blank(int w, int h) {
    Image image;
    image.width = std::max(0, w);
    image.height = std::max(0, h);
    image.rgba.assign(image.byteCount(), 0);
    return image;
}

Image Image::load(const std::string& path, std::string* error) {
    Image image;
    std::string problem = FileUtils::instance().sizeProblem(path);
    std::string bytes;
    if (problem.empty()) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        problem = !in.is_open() || in.bad() ? "it cannot be read" : pngLayoutProblem(bytes);
    }
    if (!problem.empty()) {
        if (error) *error = problem;
        return image;
    }
    // Only the PNG decoder reads our pictures, whatever their bytes look like.
    SDL_RWops* memory = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = memory ? IMG_LoadPNG_RW(memory) : nullptr;
    if (memory) SDL_RWclose(memory);
    SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    SDL_FreeSurface(loaded);
    if (!rgba) {
        if (error) *error = IMG_GetError();
        return image;
    }
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(image.byteCount());
    const size_t row = static_cast<size_t>(rgba->w) * 4;
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&image.rgba[y * row], static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch, row);
    SDL_FreeSurface(rgba);
    return image;
}

bool Image::readSize(const std::string& path, int& w, int& h, std::string* problem) {
    std::string why;
    if (readPngSize(path, w, h, why)) return true;
    if (problem) *problem = why;
    return false;
}

Color4B Image::at(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Image::set(int x, int y, Color4B c) {
    uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
}

void Image::fill(Color4B c) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        rgba[i] = c.r, rgba[i + 1] = c.g, rgba[i + 2] = c.b, rgba[i + 3] = c.a;
    }
}

void Image::premultiplyAlpha() {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        unsigned a = rgba[i + 3];
        for (size_t k = 0; k < 3; ++k) rgba[i + k] = static_cast<uint8_t>((rgba[i + k] * a + 127) / 255);
    }
}

Rect Image::clearMiddle() const {
    if (empty()) return {};
    auto clear = [this](int x, int y) { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3] == 0; };
    // Half-open [x0, x1) x [y0, y1), grown a row or column at a time while
    // the new edge is all see-through.
    int x0 = width / 2, x1 = x0 + 1, y0 = height / 2, y1 = y0 + 1;
    if (!clear(x0, y0)) return {};
    auto columnClear = [&](int x) {
        for (int y = y0; y < y1; ++y)
            if (!clear(x, y)) return false;
        return true;
    };
    auto rowClear = [&](int y) {
        for (int x = x0; x < x1; ++x)
            if (!clear(x, y)) return false;
        return true;
    };
    for (bool grew = true; grew;) {
        grew = false;
        if (x0 > 0 && columnClear(x0 - 1)) grew = (--x0, true);
        if (x1 < width && columnClear(x1)) grew = (++x1, true);
        if (y0 > 0 && rowClear(y0 - 1)) grew = (--y0, true);
        if (y1 < height && rowClear(y1)) grew = (++y1, true);
    }
    ++x0, --x1, ++y0, --y1;
    long long area = static_cast<long long>(x1 - x0) * (y1 - y0);
    if (x1 <= x0 || y1 <= y0 || area * 8 < static_cast<long long>(width) * height) return {};
    return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0), static_cast<float>(y1 - y0)};
}

bool Image::savePngWithoutAlpha(const std::string& path, std::string* problem) const {
    return savePngAs(*this, path, SDL_PIXELFORMAT_RGB24, problem);
}

bool Image::savePng(const std::string& path, std::string* problem) const {
    return savePngAs(*this, path, SDL_PIXELFORMAT_RGBA32, problem);
}

}  // namespace eng
