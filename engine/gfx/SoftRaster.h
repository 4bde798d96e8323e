// SoftRaster: the offscreen renderer's own pixel pipeline. Draw calls are
// recorded during the frame and run at Flush over short horizontal bands of
// rows, which worker threads take in turn; every pixel belongs to one band and
// sees the commands in order, so the picture is the same for any number of threads.
// A band starts at the last command that covers it whole with opaque pixels (a
// full-screen backdrop): what lies under it is never drawn.
// Pixels are premultiplied ARGB (32 bits); sampling is nearest-texel; triangle
// edges follow a top-left rule so meshes that share an edge cover each pixel once.
// Used by Renderer for offscreen targets; not meant for game code.
//
//   SoftRaster raster(1080, 1920);
//   raster.Clear(engine::Color::Black());
//   raster.Triangles(nullptr, vertices, indices, raster.Whole());
//   raster.Flush();
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "engine/core/Math.h"
#include "engine/gfx/Geometry.h"
#include "engine/gfx/Image.h"

namespace engine::gfx {

// Texture pixels for the software path: premultiplied ARGB, rows packed.
struct SoftPixels {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    bool opaque = false;  // every texel's alpha is 255: a rect of it hides what lies under it
    static SoftPixels FromImage(const Image& image);
};

class SoftRaster {
public:
    struct Clip {
        int x0, y0, x1, y1;  // half-open pixel bounds
    };

    // threads = 0 picks by size: the caller's thread alone for small targets, up to 8 for large ones.
    SoftRaster(int width, int height, int threads = 0);
    ~SoftRaster();
    SoftRaster(const SoftRaster&) = delete;
    SoftRaster& operator=(const SoftRaster&) = delete;

    int Width() const { return width; }
    int Height() const { return height; }
    Clip Whole() const { return {0, 0, width, height}; }

    void Clear(Color color);
    // An upright textured rectangle; src in texels. texture null: a flat fill.
    void Rect(std::shared_ptr<const SoftPixels> texture, engine::Rect dst, engine::Rect src, Color tint, Clip clip);
    // Indexed triangles with vertex colours; uvs 0..1 across the texture. Indices must be valid.
    void Triangles(std::shared_ptr<const SoftPixels> texture, std::span<const Vertex> vertices, std::span<const int> indices, Clip clip);
    // Runs everything recorded since the last flush.
    void Flush();
    // The frame as straight-alpha RGBA (flushes first).
    Image Read();
    // The premultiplied ARGB rows as drawn by the last Flush.
    const uint32_t* Pixels() const { return pixels.data(); }

private:
    struct Tri;
    struct Command;
    bool Hides(const Command& cmd, int y0, int y1) const;  // covers rows y0..y1 whole with opaque pixels
    void RunBand(int band);
    void RunBands();  // takes bands until none is left
    void Run(uint8_t* into);  // draws what is recorded and, given `into`, reads the frame back into it
    void ReadBand(int y0, int y1);
    void Worker();
    void Keep(const std::shared_ptr<const SoftPixels>& texture);

    int width, height, bands;
    std::vector<uint32_t> pixels;
    std::vector<Command> commands;
    std::vector<Tri> tris;
    std::vector<std::shared_ptr<const SoftPixels>> kept;  // textures drawn this frame stay alive until it is flushed
    uint8_t* readInto = nullptr;  // straight RGBA rows for Read, filled band by band as each is drawn

    // Worker threads take bands alongside the caller.
    std::vector<std::thread> workers;
    std::atomic<int> nextBand{0};
    std::mutex mutex;
    std::condition_variable wake, done;
    uint64_t generation = 0;
    int pending = 0;
    bool stopping = false;
};

}  // namespace engine::gfx
