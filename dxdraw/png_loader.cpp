// DecodePng and DecodePngTo32: PNG pictures from memory through libpng's read side.
//
// libpng reports errors by longjmp back to the setjmp of DecodePngInto, so that function
// keeps nothing with a destructor alive across library calls: the state lives in a plain
// record that its caller cleans up.
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "dxdraw/library_messages.h"
#include "dxdraw/loaders.h"
#include "platform/msgbox.h"

namespace DxDraw {
namespace {

struct PngReadCursor {
    const uint8_t* next;
    size_t left;
};

struct PngJob {
    PngReadCursor cursor;
    png_structp png = nullptr;
    png_infop info = nullptr;
    PackedDib* dib = nullptr;           // owned until handed out
    png_bytep* rows = nullptr;          // malloc'd
    const Png32Rows* target = nullptr;  // DecodePngTo32's rows, in place of a DIB
    bool notTrueColour = false;         // DecodePngTo32 was given a picture of fewer bits
};

void OnPngError(png_structp png, png_const_charp message) {
    ShowLibraryError(u"libpng error", message, u"\n\nOnMemory:\n", platform::MB_OK | platform::MB_ICONERROR);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp message) { DebugLibraryWarning(u"libpng warning", message); }

// A request past the end of the data is an error: the picture is cut off.
void ReadPngFromMemory(png_structp png, png_bytep buffer, size_t length) {
    PngReadCursor* cursor = static_cast<PngReadCursor*>(png_get_io_ptr(png));
    if (length > cursor->left) png_error(png, "read past the end of the data");
    std::memcpy(buffer, cursor->next, length);
    cursor->next += length;
    cursor->left -= length;
}

// What the transformations make of the file: the DIB's depth and colour-table size.
struct PngShape {
    int bits;
    uint32_t colors;
    bool palette;  // colours from PLTE, else a grey ramp
};

PngShape SetTransforms(png_structp png, png_infop info, int depth, int colorType) {
    const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (depth == 16) {
        png_set_strip_16(png);
        depth = 8;
    }
    PngShape shape = {0, 0, false};
    switch (colorType) {
    case PNG_COLOR_TYPE_PALETTE:
        if (trns) {
            png_set_palette_to_rgb(png);
            png_set_tRNS_to_alpha(png);
            shape.bits = 32;
        } else {
            if (depth == 2) png_set_packing(png);
            shape.bits = depth == 2 ? 8 : depth;
            shape.palette = true;
        }
        break;
    case PNG_COLOR_TYPE_GRAY:
        if (trns) {
            png_set_gray_to_rgb(png);
            png_set_tRNS_to_alpha(png);
            shape.bits = 32;
        } else {
            // 2-bit grey has no DIB form: widened to 8 bits with the samples scaled to their
            // grey levels (packing alone would leave 0..3, nearly black).
            if (depth == 2) png_set_expand_gray_1_2_4_to_8(png);
            shape.bits = depth == 2 ? 8 : depth;
            shape.colors = 1u << shape.bits;
        }
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        png_set_gray_to_rgb(png);
        shape.bits = 32;
        break;
    case PNG_COLOR_TYPE_RGB:
        if (trns) png_set_tRNS_to_alpha(png);
        shape.bits = trns ? 32 : 24;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA: shape.bits = 32; break;
    default: return shape;
    }
    if (shape.bits >= 24) png_set_bgr(png);
    return shape;
}

void FillColorTable(png_structp png, png_infop info, const PngShape& shape, PackedDib* dib) {
    RGBQUAD* table = dib->ColorTable();
    if (shape.palette) {
        png_colorp palette = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &palette, &count);
        for (uint32_t i = 0; i < static_cast<uint32_t>(count) && i < shape.colors; ++i)
            table[i] = RGBQUAD{palette[i].blue, palette[i].green, palette[i].red, 0};
    } else {
        for (uint32_t i = 0; i < shape.colors; ++i) {
            uint8_t v = static_cast<uint8_t>(i * 255 / (shape.colors - 1));
            table[i] = RGBQUAD{v, v, v, 0};
        }
    }
}

bool DecodePngInto(PngJob* job) {
    job->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (!job->png) return false;
    job->info = png_create_info_struct(job->png);
    if (!job->info) return false;
    png_set_read_fn(job->png, &job->cursor, ReadPngFromMemory);
    png_set_user_limits(job->png, kMaxPictureSide, kMaxPictureSide);
    if (setjmp(png_jmpbuf(job->png))) return false;

    png_read_info(job->png, job->info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0, compression = 0, filter = 0;
    if (!png_get_IHDR(job->png, job->info, &width, &height, &depth, &colorType, &interlace, &compression, &filter))
        return false;
    if (!IsSanePictureSize(width, height)) return false;
    PngShape shape = SetTransforms(job->png, job->info, depth, colorType);
    if (!shape.bits) return false;
    if (job->target) {
        if (shape.bits < 24) {
            job->notTrueColour = true;
            return false;
        }
        // The fourth byte as the 32-bit converter makes it of the DIB: 0 where there was no
        // alpha, transparency (255 less the opacity) where there was.
        if (shape.bits == 24) png_set_filler(job->png, 0, PNG_FILLER_AFTER);
        else png_set_invert_alpha(job->png);
        shape.bits = 32;
    }
    if (shape.palette) {
        png_colorp palette = nullptr;
        int count = 0;
        if (!png_get_PLTE(job->png, job->info, &palette, &count) || count <= 0 || count > 256) return false;
        shape.colors = static_cast<uint32_t>(count);
    }
    png_set_interlace_handling(job->png);
    png_read_update_info(job->png, job->info);
    const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    const size_t stride = DibStride(w, shape.bits);
    // The rows libpng will write must fit the DIB's rows, whatever the file claimed.
    if (png_get_rowbytes(job->png, job->info) > stride) return false;

    job->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!job->rows) return false;
    if (job->target) {
        if (!(*job->target)(w, h, job->rows)) return false;
    } else {
        job->dib = MakePackedDib(w, h, shape.bits, shape.colors).release();
        if (!job->dib) return false;
        FillColorTable(job->png, job->info, shape, job->dib);
        uint8_t* bits = job->dib->Bits();
        for (int32_t i = 0; i < h; ++i) job->rows[i] = bits + static_cast<size_t>(h - 1 - i) * stride;
    }
    png_read_image(job->png, job->rows);
    png_read_end(job->png, nullptr);
    return true;
}

void EndJob(PngJob* job) {
    std::free(job->rows);
    if (job->png) png_destroy_read_struct(&job->png, job->info ? &job->info : nullptr, nullptr);
}

}  // namespace

std::unique_ptr<PackedDib> DecodePng(const uint8_t* data, size_t size) {
    if (!data) return nullptr;
    PngJob job;
    job.cursor = {data, size};
    bool ok = DecodePngInto(&job);
    std::unique_ptr<PackedDib> dib(job.dib);
    EndJob(&job);
    if (!ok) dib.reset();
    return dib;
}

PngTo32 DecodePngTo32(const uint8_t* data, size_t size, const Png32Rows& rows) {
    if (!data) return PngTo32::Failed;
    PngJob job;
    job.cursor = {data, size};
    job.target = &rows;
    bool ok = DecodePngInto(&job);
    EndJob(&job);
    return ok ? PngTo32::Done : job.notTrueColour ? PngTo32::NotTrueColour : PngTo32::Failed;
}

}  // namespace DxDraw
