#include "engine/core/Image.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(CRADLE_HAVE_ZLIB)
#include <zlib.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/services/FileUtils.h"
#include "engine/services/Log.h"

namespace eng {
namespace {

constexpr uint32_t kLargestSide = Image::kLargestSide;

uint32_t bigEndian32(const unsigned char* bytes) {
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

bool sideFits(uint32_t side) { return side >= 1 && side <= kLargestSide; }

// What keeps a picture of this size from being decoded, or empty.
std::string sizeProblem(uint32_t width, uint32_t height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (!sideFits(width) || !sideFits(height))
        return "its header gives a size of " + size + ", beyond 1 to " + std::to_string(kLargestSide) +
               " pixels a side";
    if (uint64_t(width) * height > Image::kLargestPixels)
        return "its header gives a size of " + size + ", more than " + std::to_string(Image::kLargestPixels) +
               " pixels to decode";
    return {};
}

// The CRC-32 every PNG chunk ends with, over its type and data.
uint32_t chunkCrc(const unsigned char* bytes, size_t length) {
#if defined(CRADLE_HAVE_ZLIB)
    uLong crc = crc32(0L, Z_NULL, 0);
    for (size_t done = 0; done < length;) {
        const auto part = static_cast<uInt>(std::min<size_t>(length - done, 1u << 30));
        crc = crc32(crc, bytes + done, part);
        done += part;
    }
    return static_cast<uint32_t>(crc);
#else
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < length; ++i) c = table[(c ^ bytes[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
#endif
}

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
    problem = sizeProblem(width, height);
    if (!problem.empty()) return false;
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
        if (at == 8 && length < 8) return "its header is too short";
        if (at == 8) {
            std::string problem = sizeProblem(bigEndian32(data + 16), bigEndian32(data + 20));
            if (!problem.empty()) return problem;
        }
        // Said here rather than by the decoder, which writes to stderr.
        if (chunkCrc(data + at + 4, size_t(length) + 4) != bigEndian32(data + at + 8 + length))
            return "its " + type + " chunk is damaged (CRC error)";
        // The pixel stream's own two-byte header, as zlib checks it.
        if (type == "IDAT" && !sawData && length >= 2) {
            const unsigned method = data[at + 8], flags = data[at + 9];
            if ((method & 0x0f) != 8 || (method >> 4) > 7 || (method * 256 + flags) % 31 != 0 || (flags & 0x20))
                return "its pixels cannot be unpacked (incorrect header check)";
        }
        sawData = sawData || type == "IDAT";
        at += 12 + size_t(length);
        if (type == "IEND") return sawData ? std::string() : "it holds no pixels";
    }
}

#if defined(CRADLE_HAVE_ZLIB)
// The decoder writes its complaints about the pixels to stderr and says only
// that reading failed: the pixels are unpacked here, so that the log line
// names the cause. Checked: the stream unpacks and gives every row; a
// palette picture's rows have filters there are and name colours of its
// palette (`note`: those past it show black).
std::string pixelProblem(const std::string& bytes, std::string& note) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    uint32_t width = bigEndian32(data + 16), height = bigEndian32(data + 20);
    const int depth = data[24], colourType = data[25], interlaced = data[28];
    std::string packed;
    size_t paletteSize = 0;
    for (size_t at = 8; at + 12 <= bytes.size();) {
        uint32_t length = bigEndian32(data + at);
        std::string type = bytes.substr(at + 4, 4);
        if (type == "IDAT") packed.append(bytes, at + 8, length);
        if (type == "PLTE") paletteSize = length / 3;
        if (type == "IEND") break;
        at += 12 + size_t(length);
    }
    const int channels = colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
    const size_t rowBytes = (size_t(width) * channels * depth + 7) / 8;
    // Interlaced pictures hold seven passes of their own sizes: only the
    // stream itself is checked. Only a palette picture's rows are kept (to
    // read its colour numbers); the others pass through a small window.
    const size_t expected = interlaced ? 0 : size_t(height) * (1 + rowBytes);
    const bool keepRows = colourType == 3 && !interlaced;
    std::string raw(keepRows ? expected + 1 : size_t(1) << 16, '\0');
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return {};
    stream.next_in = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    int result = Z_OK;
    while (result == Z_OK) {
        const size_t at = keepRows ? stream.total_out : 0;
        stream.next_out = reinterpret_cast<Bytef*>(raw.data() + at);
        stream.avail_out = static_cast<uInt>(raw.size() - at);
        // More than every row: enough is known.
        if (stream.avail_out == 0 || (!interlaced && stream.total_out > expected)) break;
        result = inflate(&stream, Z_NO_FLUSH);
    }
    const size_t unpacked = stream.total_out;
    const std::string why = stream.msg ? stream.msg : "";
    inflateEnd(&stream);
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
        return "its pixels cannot be unpacked (" + (why.empty() ? "zlib error " + std::to_string(result) : why) + ")";
    if (interlaced) return {};
    if (unpacked < expected)
        return "its pixels end early (" + std::to_string(unpacked) + " of " + std::to_string(expected) + " bytes)";
    if (!keepRows) return {};
    std::vector<unsigned char> prior(rowBytes, 0), row(rowBytes);
    int highest = -1;
    for (uint32_t y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const unsigned char*>(raw.data()) + y * (1 + rowBytes);
        const int filter = line[0];
        if (filter > 4) return "row " + std::to_string(y) + " has an unknown filter (" + std::to_string(filter) + ")";
        // A palette picture's bytes, unfiltered (one byte per pixel step).
        for (size_t i = 0; i < rowBytes; ++i) {
            const int a = i > 0 ? row[i - 1] : 0, b = prior[i], c = i > 0 ? prior[i - 1] : 0;
            int predicted = 0;
            if (filter == 1) predicted = a;
            if (filter == 2) predicted = b;
            if (filter == 3) predicted = (a + b) / 2;
            if (filter == 4) {
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            row[i] = static_cast<unsigned char>(line[1 + i] + predicted);
        }
        for (uint32_t x = 0; x < width; ++x) {
            const size_t bit = size_t(x) * depth;
            const int index = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
            highest = std::max(highest, index);
        }
        std::swap(prior, row);
    }
    if (highest >= 0 && size_t(highest) >= paletteSize)
        note = "a pixel names colour " + std::to_string(highest) + " of a palette of " + std::to_string(paletteSize) +
               "; shown black";
    return {};
}
#endif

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
#if defined(CRADLE_HAVE_ZLIB)
    // A palette picture (small, and read for its colour numbers) before the
    // decoder; any other only if the decoder fails, for the cause: a second
    // unpacking of every background would slow each level's start.
    std::string note;
    const bool palette = problem.empty() && static_cast<unsigned char>(bytes[25]) == 3;
    if (palette) problem = pixelProblem(bytes, note);
    if (!note.empty()) log("picture %s: %s", path.c_str(), note.c_str());
#endif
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
        std::string cause;
#if defined(CRADLE_HAVE_ZLIB)
        if (!palette) cause = pixelProblem(bytes, note);
#endif
        if (error) *error = cause.empty() ? IMG_GetError() : cause;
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
