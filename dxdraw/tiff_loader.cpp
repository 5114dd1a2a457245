// LoadTiffToDib: strip-organised TIFF pictures from memory through libtiff, read through
// our own read, seek and size procedures over the file image (64-bit offsets).
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "dxdraw/library_messages.h"
#include "dxdraw/loaders.h"
#include "platform/msgbox.h"

namespace DxDraw {
namespace {

// The file image and the read position; a seek moves the position, and what is left to
// read always follows from it.
struct TiffMemoryStream {
    const uint8_t* base;
    uint64_t size;
    uint64_t pos;
};

tmsize_t TiffReadProc(thandle_t handle, void* buffer, tmsize_t count) {
    TiffMemoryStream* s = static_cast<TiffMemoryStream*>(handle);
    if (count <= 0 || s->pos >= s->size) return 0;
    uint64_t n = s->size - s->pos;
    if (static_cast<uint64_t>(count) < n) n = static_cast<uint64_t>(count);
    std::memcpy(buffer, s->base + s->pos, static_cast<size_t>(n));
    s->pos += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t TiffWriteProc(thandle_t, void*, tmsize_t) { return 0; }

toff_t TiffSeekProc(thandle_t handle, toff_t offset, int whence) {
    TiffMemoryStream* s = static_cast<TiffMemoryStream*>(handle);
    int64_t from = whence == SEEK_SET   ? 0
                   : whence == SEEK_CUR ? static_cast<int64_t>(s->pos)
                                        : static_cast<int64_t>(s->size);
    int64_t target = from + static_cast<int64_t>(offset);
    if (target < 0) return static_cast<toff_t>(-1);
    s->pos = static_cast<uint64_t>(target);
    return s->pos;
}

int TiffCloseProc(thandle_t) { return 0; }
toff_t TiffSizeProc(thandle_t handle) { return static_cast<TiffMemoryStream*>(handle)->size; }
int TiffMapProc(thandle_t, void**, toff_t*) { return 0; }  // never mapped: reads go through TiffReadProc
void TiffUnmapProc(thandle_t, void*, toff_t) {}

int TiffErrorHandler(TIFF*, void*, const char* module, const char* format, va_list args) {
    char text[512];
    int n = std::snprintf(text, sizeof(text), "%s: ", module ? module : "");
    if (n < 0 || n >= static_cast<int>(sizeof(text))) n = 0;
    std::vsnprintf(text + n, sizeof(text) - n, format, args);
    ShowLibraryError(u"libtiff error", text, nullptr, platform::MB_OK | platform::MB_ICONERROR);
    return 1;
}

// Warnings are switched off.
int TiffWarningHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffLayout {
    uint32_t width = 0, height = 0, rowsPerStrip = 0;
    uint16_t bitsPerSample = 1, samples = 1, photometric = 0, planar = PLANARCONFIG_CONTIG;
    int32_t dibBits = 0;
    size_t scanline = 0;
};

// The sample layouts the loader converts: 8-bit RGB and RGBA, and one sample of 1, 4 or 8
// bits for palette and greyscale pictures. Anything else would not fit the DIB's rows.
bool ReadLayout(TIFF* tif, TiffLayout* l) {
    if (TIFFIsTiled(tif)) return false;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l->width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l->height) ||
        !TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l->photometric))
        return false;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l->bitsPerSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l->samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l->planar);
    // A missing RowsPerStrip means one strip for the whole picture.
    if (!TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &l->rowsPerStrip)) l->rowsPerStrip = l->height;
    if (!IsSanePictureSize(l->width, l->height) || l->rowsPerStrip == 0) return false;
    if (l->rowsPerStrip > l->height) l->rowsPerStrip = l->height;

    const uint16_t bps = l->bitsPerSample;
    switch (l->photometric) {
    case PHOTOMETRIC_RGB:
        if (bps != 8 || (l->samples != 3 && l->samples != 4) || l->planar != PLANARCONFIG_CONTIG) return false;
        l->dibBits = 8 * l->samples;
        break;
    case PHOTOMETRIC_PALETTE:
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        if (l->samples != 1 || (bps != 1 && bps != 4 && bps != 8)) return false;
        l->dibBits = bps;
        break;
    default: return false;
    }
    tmsize_t scanline = TIFFScanlineSize(tif);
    l->scanline = (static_cast<size_t>(l->width) * l->dibBits + 7) / 8;
    return scanline > 0 && static_cast<size_t>(scanline) == l->scanline;
}

// Palette entries from the colour map, or the grey ramp; false when a palette is missing.
bool FillColorTable(TIFF* tif, const TiffLayout& l, PackedDib* dib) {
    if (l.photometric == PHOTOMETRIC_RGB) return true;
    const uint32_t entries = 1u << l.bitsPerSample;
    RGBQUAD* table = dib->ColorTable();
    if (l.photometric == PHOTOMETRIC_PALETTE) {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue) return false;
        // Colour maps are 16-bit by the format, but some writers store 8-bit values in them.
        bool wide = false;
        for (uint32_t i = 0; i < entries; ++i) wide = wide || red[i] >= 256 || green[i] >= 256 || blue[i] >= 256;
        auto scale = [wide](uint16_t v) { return static_cast<uint8_t>(wide ? v * 255 / 65535 : v); };
        for (uint32_t i = entries; i-- > 0;) table[i] = RGBQUAD{scale(blue[i]), scale(green[i]), scale(red[i]), 0};
        return true;
    }
    // Greyscale: the samples are grey levels, so the table is a ramp (reversed for
    // min-is-white) rather than left black.
    for (uint32_t i = 0; i < entries; ++i) {
        uint32_t level = i * 255 / (entries - 1);
        uint8_t v = static_cast<uint8_t>(l.photometric == PHOTOMETRIC_MINISWHITE ? 255 - level : level);
        table[i] = RGBQUAD{v, v, v, 0};
    }
    return true;
}

void StoreRow(const uint8_t* src, const TiffLayout& l, uint8_t* dst) {
    if (l.dibBits == 24) {
        for (uint32_t x = 0; x < l.width; ++x, src += 3, dst += 3) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    } else if (l.dibBits == 32) {
        for (uint32_t x = 0; x < l.width; ++x, src += 4, dst += 4) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = src[3];
        }
    } else {
        std::memcpy(dst, src, l.scanline);
    }
}

bool ReadStrips(TIFF* tif, const TiffLayout& l, PackedDib* dib) {
    tmsize_t stripSize = TIFFStripSize(tif);
    size_t need = l.scanline * l.rowsPerStrip;
    if (stripSize <= 0) return false;
    std::vector<uint8_t> strip;
    try {
        strip.assign(need > static_cast<size_t>(stripSize) ? need : static_cast<size_t>(stripSize), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const size_t stride = DibStride(static_cast<int32_t>(l.width), l.dibBits);
    uint8_t* bits = dib->Bits();
    for (uint32_t row = 0; row < l.height; row += l.rowsPerStrip) {
        uint32_t n = l.height - row < l.rowsPerStrip ? l.height - row : l.rowsPerStrip;
        tmsize_t want = static_cast<tmsize_t>(n * l.scanline);
        // A strip that decodes short is damaged: refused, not shown half stale.
        if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, row, 0), strip.data(), want) < want) return false;
        for (uint32_t k = 0; k < n; ++k)
            StoreRow(strip.data() + k * l.scanline, l, bits + static_cast<size_t>(l.height - 1 - (row + k)) * stride);
    }
    return true;
}

std::unique_ptr<PackedDib> DecodeTiff(TIFF* tif) {
    TiffLayout layout;
    if (!ReadLayout(tif, &layout)) {
        DebugLibraryWarning(u"libtiff", "picture layout not supported");
        return nullptr;
    }
    std::unique_ptr<PackedDib> dib =
        AllocPackedDib(layout.dibBits, static_cast<int32_t>(layout.height), static_cast<int32_t>(layout.width));
    if (!dib || !FillColorTable(tif, layout, dib.get()) || !ReadStrips(tif, layout, dib.get())) return nullptr;
    return dib;
}

}  // namespace

std::unique_ptr<PackedDib> LoadTiffToDib(const uint8_t* data, size_t size) {
    if (!data || size == 0) return nullptr;
    TiffMemoryStream stream = {data, size, 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, TiffErrorHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, TiffWarningHandler, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, 256 << 20);
    TIFF* tif = TIFFClientOpenExt("", "rm", &stream, TiffReadProc, TiffWriteProc, TiffSeekProc, TiffCloseProc,
                                  TiffSizeProc, TiffMapProc, TiffUnmapProc, options);
    TIFFOpenOptionsFree(options);
    if (!tif) return nullptr;
    std::unique_ptr<PackedDib> dib = DecodeTiff(tif);
    TIFFClose(tif);
    return dib;
}

}  // namespace DxDraw
