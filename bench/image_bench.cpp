// The picture loaders against the bare libraries: an 800 x 600 JPEG, PNG and (LZW) TIFF,
// decoded by LoadJpegToDib, DecodePng and LoadTiffToDib and by the plainest calls of libjpeg,
// libpng and libtiff into a buffer. After the run each engine/library time ratio is
// printed; the goal is 1.2 or less.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "dxdraw/loaders.h"
#include "tests/dxdraw/picture_fixtures.h"

namespace {

// Every benchmark decodes one synthetic picture: PicturePixels makes its RGB bytes, and JpegFile,
// PngFile and TiffFile each encode them once into a function-local static. Each Engine function
// and its Library partner read the same bytes from memory, so only the decoder differs within a
// pair. PrintRatios finds the times by benchmark name, so the registered functions must keep the
// Engine or Library prefix followed by Jpeg, Png or Tiff.
constexpr int kWidth = 800, kHeight = 600;

std::vector<uint8_t> PicturePixels() {
    std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
    uint32_t noise = 1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The fixed seed and the unsigned arithmetic, which wraps at 32 bits, give the same
            // picture on every run. Only the top bits are used below, because the low bits of such
            // a generator repeat after short periods.
            noise = noise * 1664525u + 1013904223u;
            uint8_t* p = &rgb[(static_cast<size_t>(y) * kWidth + x) * 3];
            // The gradient reaches 254 at x = 799 and the noise adds 0 to 7, so the cast keeps the
            // low eight bits of a sum of up to 261.
            p[0] = static_cast<uint8_t>(x * 255 / kWidth + (noise >> 29));
            p[1] = static_cast<uint8_t>(y * 255 / kHeight);
            p[2] = static_cast<uint8_t>((x + y) / 6 + (noise >> 30));
        }
    return rgb;
}

std::vector<std::vector<uint8_t>> PictureRows() {
    // Cuts the picture into rows of 2400 bytes, each a copy of its own; row 599 ends at byte
    // 1440000, the end of rgb.
    std::vector<uint8_t> rgb = PicturePixels();
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < kHeight; ++y)
        rows.emplace_back(rgb.begin() + static_cast<size_t>(y) * kWidth * 3,
                          rgb.begin() + static_cast<size_t>(y + 1) * kWidth * 3);
    return rows;
}

const std::vector<uint8_t>& JpegFile() {
    static const std::vector<uint8_t> file = velm_test::EncodeJpeg(kWidth, kHeight, 3, PicturePixels());
    return file;
}

const std::vector<uint8_t>& PngFile() {
    static const std::vector<uint8_t> file = [] {
        velm_test::PngPicture picture;
        picture.width = kWidth;
        picture.height = kHeight;
        return velm_test::EncodePng(picture, PictureRows());
    }();
    return file;
}

const std::vector<uint8_t>& TiffFile() {
    static const std::vector<uint8_t> file = [] {
        velm_test::TiffPicture picture;
        picture.width = kWidth;
        picture.height = kHeight;
        // With 16 rows to a strip, 600 rows make 38 strips, the last holding 8 rows.
        picture.rowsPerStrip = 16;
        picture.compression = COMPRESSION_LZW;
        return velm_test::EncodeTiff(picture, PictureRows());
    }();
    return file;
}

// --- the bare libraries ---

std::vector<uint8_t> BareJpeg(const std::vector<uint8_t>& file) {
    int width = 0, height = 0;
    return velm_test::DecodeJpegWithLibrary(file, &width, &height, false);
}

struct MemoryReader {
    const uint8_t* next;
    size_t left;
};

// libpng expects exactly length bytes from each call. png_error does not return, so the copy and
// the two updates run only when enough bytes are left.
void ReadPng(png_structp png, png_bytep buffer, size_t length) {
    MemoryReader* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (length > r->left) png_error(png, "short");
    std::memcpy(buffer, r->next, length);
    r->next += length;
    r->left -= length;
}

std::vector<uint8_t> BarePng(const std::vector<uint8_t>& file) {
    MemoryReader reader = {file.data(), file.size()};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng keeps the pointer to reader, so reader must outlive png; it has to be set before
    // png_read_info, the first call that reads.
    png_set_read_fn(png, &reader, ReadPng);
    png_read_info(png, info);
    // The row size is known only after png_read_info. No conversions are requested, so rows come
    // out in the file's own pixel format.
    size_t stride = png_get_rowbytes(png, info);
    uint32_t height = png_get_image_height(png, info);
    std::vector<uint8_t> out(stride * height);
    std::vector<png_bytep> rows(height);
    // Each row pointer leads into the one output buffer, so png_read_image decodes straight into
    // place with no copy afterwards.
    for (uint32_t y = 0; y < height; ++y) rows[y] = out.data() + stride * y;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return out;
}

struct TiffReader {
    const uint8_t* base;
    uint64_t size, pos;
};

// A read past the end is cut short: with size 100 and pos 90, a request for 32 bytes returns 10,
// and the next returns 0.
tmsize_t TiffRead(thandle_t h, void* buffer, tmsize_t n) {
    TiffReader* r = static_cast<TiffReader*>(h);
    uint64_t left = r->pos < r->size ? r->size - r->pos : 0;
    if (static_cast<uint64_t>(n) > left) n = static_cast<tmsize_t>(left);
    std::memcpy(buffer, r->base + r->pos, static_cast<size_t>(n));
    r->pos += static_cast<uint64_t>(n);
    return n;
}
// The file is opened for reading only, but TIFFClientOpen still requires a write procedure.
tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t TiffSeek(thandle_t h, toff_t off, int whence) {
    TiffReader* r = static_cast<TiffReader*>(h);
    // off is unsigned, so a backward step arrives as a huge value and works by wrapping: pos 100
    // plus the wrapped -8 gives 92. Anything but SEEK_SET and SEEK_CUR counts from the end.
    r->pos = whence == SEEK_SET ? off : whence == SEEK_CUR ? r->pos + off : r->size + off;
    return r->pos;
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<TiffReader*>(h)->size; }
// Zero tells libtiff that no mapping is available; the "m" in the open mode also turns mapping
// off, so the data comes through TiffRead.
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

std::vector<uint8_t> BareTiff(const std::vector<uint8_t>& file) {
    TiffReader reader = {file.data(), file.size(), 0};
    TIFF* tif =
        TIFFClientOpen("", "rm", &reader, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap, TiffUnmap);
    tmsize_t stripSize = TIFFStripSize(tif);
    uint32_t strips = TIFFNumberOfStrips(tif);
    // Room for full strips only: 38 strips of 16 rows hold 608 rows, 8 more than the picture, so
    // every strip starts at a multiple of stripSize.
    std::vector<uint8_t> out(static_cast<size_t>(stripSize) * strips);
    for (uint32_t s = 0; s < strips; ++s)
        TIFFReadEncodedStrip(tif, s, out.data() + static_cast<size_t>(stripSize) * s, -1);
    TIFFClose(tif);
    return out;
}

// --- the pairs ---

void EngineJpeg(benchmark::State& state) {
    // DoNotOptimize uses the result, which keeps the compiler from dropping the decode.
    for (auto _ : state) benchmark::DoNotOptimize(DxDraw::LoadJpegToDib(JpegFile().data(), JpegFile().size()));
}
void LibraryJpeg(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(BareJpeg(JpegFile()));
}
void EnginePng(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(DxDraw::DecodePng(PngFile().data(), PngFile().size()));
}
void LibraryPng(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(BarePng(PngFile()));
}
void EngineTiff(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(DxDraw::LoadTiffToDib(TiffFile().data(), TiffFile().size()));
}
void LibraryTiff(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(BareTiff(TiffFile()));
}

BENCHMARK(EngineJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(LibraryJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(EnginePng)->Unit(benchmark::kMillisecond);
BENCHMARK(LibraryPng)->Unit(benchmark::kMillisecond);
BENCHMARK(EngineTiff)->Unit(benchmark::kMillisecond);
BENCHMARK(LibraryTiff)->Unit(benchmark::kMillisecond);

void PrintRatios(const velm_bench::RunTimes& times) {
    for (const char* format : {"Jpeg", "Png", "Tiff"}) {
        double engine = times.Of(std::string("Engine") + format), library = times.Of(std::string("Library") + format);
        // A pair is printed only when both times are above zero, which also rules out dividing by
        // zero; 12 ms against 10 ms prints 1.20.
        if (engine > 0 && library > 0)
            std::printf("%-5s engine / library: %.2f (goal 1.20 or less)\n", format, engine / library);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The pictures are encoded before any timing starts.
    JpegFile();
    PngFile();
    TiffFile();
    return velm_bench::RunWithRatios(argc, argv, PrintRatios);
}
