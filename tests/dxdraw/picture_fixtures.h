// Small pictures built in memory for the image tests, the fuzz seeds and the benchmark:
// BMP files by hand, PNG, JPEG and TIFF files through the libraries' own encoders.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include "dxdraw/dib.h"

namespace velm_test {

inline void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    // Bytes past the fourth are written as zero instead of shifted, because shifting a 32-bit
    // value by 32 or more is undefined. That allows PutLe(out, 0, 8) to fill two fields at once.
    for (int i = 0; i < bytes; ++i) out.push_back(i < 4 ? static_cast<uint8_t>(value >> (8 * i)) : 0);
}

// A BMP file: rows are given top row first without padding; `gap` bytes of 0xEE lie between
// the colour table and the rows (bfOffBits points past them).
inline std::vector<uint8_t> MakeBmp(int width, int height, int bits, const std::vector<DxDraw::RGBQUAD>& palette,
                                    const std::vector<std::vector<uint8_t>>& rowsTopFirst, size_t gap = 0,
                                    bool topDown = false) {
    const size_t stride = DxDraw::DibStride(width, bits);
    // 14 bytes of file header, 40 of info header and 4 per palette entry: two colours and no gap
    // put the rows at 54 + 8 = 62.
    const uint32_t offBits = static_cast<uint32_t>(54 + 4 * palette.size() + gap);
    std::vector<uint8_t> out = {'B', 'M'};
    PutLe(out, static_cast<uint32_t>(offBits + stride * height), 4);
    PutLe(out, 0, 4);
    PutLe(out, offBits, 4);
    PutLe(out, 40, 4);
    PutLe(out, static_cast<uint32_t>(width), 4);
    // A negative height is how a BMP says that its rows are stored top row first; the cast keeps
    // the two's complement bits.
    PutLe(out, static_cast<uint32_t>(topDown ? -height : height), 4);
    PutLe(out, 1, 2);
    PutLe(out, static_cast<uint32_t>(bits), 2);
    PutLe(out, 0, 4);
    PutLe(out, static_cast<uint32_t>(stride * height), 4);
    // The two 4-byte resolution fields, both zero.
    PutLe(out, 0, 8);
    PutLe(out, static_cast<uint32_t>(palette.size()), 4);
    PutLe(out, 0, 4);
    for (const DxDraw::RGBQUAD& c : palette) out.insert(out.end(), {c.rgbBlue, c.rgbGreen, c.rgbRed, c.rgbReserved});
    out.insert(out.end(), gap, 0xEE);
    for (int i = 0; i < height; ++i) {
        // The caller always gives the top row first. A bottom-up file of height 3 takes rows 2, 1,
        // 0, a top-down one 0, 1, 2.
        const std::vector<uint8_t>& row = rowsTopFirst[topDown ? i : height - 1 - i];
        std::vector<uint8_t> padded(stride, 0);
        // A short row is filled up with zeros to the stride and a long one is cut there, so the
        // file size always agrees with the header.
        std::memcpy(padded.data(), row.data(), row.size() < stride ? row.size() : stride);
        out.insert(out.end(), padded.begin(), padded.end());
    }
    return out;
}

// A PNG file. rows: the raw rows top first, as libpng takes them (samples packed for
// depths below 8, big-endian for 16). palette and trns are written when not empty.
struct PngPicture {
    int width = 1, height = 1, depth = 8, colorType = PNG_COLOR_TYPE_RGB;
    bool interlaced = false;
    std::vector<png_color> palette;
    // Entry i is the opacity of palette entry i. There may be fewer entries than colours; the
    // remaining colours are opaque.
    std::vector<uint8_t> trns;  // palette alpha entries
    bool trnsColor = false;     // a tRNS colour for grey or RGB pictures
    // Read only when trnsColor is set. RGB pictures use its red, green and blue members, grey ones
    // its gray member.
    png_color_16 trnsValue = {};
};

inline void PngWriteToVector(png_structp png, png_bytep data, size_t length) {
    // The pointer is the one given to png_set_write_fn, so the vector must live until writing
    // ends. libpng calls this many times with small pieces, which are appended in order.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// A vector needs no flushing, but the function must exist: given a null flush callback, libpng
// uses its default one, which treats the I/O pointer as a FILE.
inline void PngFlushNothing(png_structp) {}

inline std::vector<uint8_t> EncodePng(const PngPicture& picture, const std::vector<std::vector<uint8_t>>& rows) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point, which frees its structures and
    // returns an empty vector. Callers therefore recognise a failed encode by an empty file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngWriteToVector, PngFlushNothing);
    png_set_IHDR(png, info, picture.width, picture.height, picture.depth, picture.colorType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!picture.palette.empty())
        png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
    if (!picture.trns.empty())
        png_set_tRNS(png, info, picture.trns.data(), static_cast<int>(picture.trns.size()), nullptr);
    if (picture.trnsColor) png_set_tRNS(png, info, nullptr, 0, &picture.trnsValue);
    std::vector<png_bytep> pointers;
    // Only pointers are collected, so the caller's rows must stay alive until png_write_png
    // returns. libpng does not take ownership of them.
    for (const std::vector<uint8_t>& row : rows) pointers.push_back(const_cast<png_bytep>(row.data()));
    // No count is passed: libpng reads as many pointers as the picture's height, so rows must hold
    // at least that many.
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A JPEG file of RGB triples (components 3), CMYK (4) or grey samples (1), rows top first.
inline std::vector<uint8_t> EncodeJpeg(int width, int height, int components, const std::vector<uint8_t>& pixels,
                                       bool progressive = false, int quality = 90) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    // The error manager comes first because jpeg_create_compress may already report through it.
    // The standard manager ends the process on a fatal error, so failures here do not come back as
    // an empty vector.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer the library allocates one and enlarges it as needed. It belongs to the
    // caller and has to be released with free, as jpeg_destroy_compress leaves it alone.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 3 ? JCS_RGB : components == 4 ? JCS_CMYK : JCS_GRAYSCALE;
    // Needs in_color_space, which it uses to choose the file's colour space. It also resets the
    // other parameters, so quality and progression must be set after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // jpeg_write_scanlines advances next_scanline, which drives both the loop and this offset:
        // row 2 of a picture 19 wide with 3 components starts at sample 2 * 19 * 3 = 114.
        JSAMPROW row =
            const_cast<JSAMPROW>(pixels.data() + static_cast<size_t>(cinfo.next_scanline) * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Buffer and size are final only after jpeg_finish_compress has written out the last data, so
    // the copy cannot be made earlier.
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// The plainest decode with libjpeg: RGB triples (or grey samples), rows top first.
inline std::vector<uint8_t> DecodeJpegWithLibrary(const std::vector<uint8_t>& file, int* width, int* height,
                                                  bool rgb = true) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    // Must stand between reading the header, which sets a default colour space, and starting the
    // decompressor, which fixes the output layout. A grey file then yields three components per
    // pixel.
    if (rgb) cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    *width = static_cast<int>(cinfo.output_width);
    *height = static_cast<int>(cinfo.output_height);
    // output_width and output_components are valid only once decompression has started.
    const size_t stride = static_cast<size_t>(cinfo.output_width) * cinfo.output_components;
    std::vector<uint8_t> out(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// The plainest decode with libpng (its simplified reader): RGBA quadruples, rows top first;
// empty when the file does not decode.
inline std::vector<uint8_t> DecodePngWithLibrary(const std::vector<uint8_t>& file, int* width, int* height) {
    png_image image;
    // The simplified reader requires a cleared structure with its version field set before the
    // first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // On this early return width and height are left untouched, so the caller must look at the
    // vector first.
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
    // The format may be chosen only after the header has been read. PNG_IMAGE_SIZE depends on it,
    // here four bytes per pixel, so the buffer is sized afterwards.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> out(PNG_IMAGE_SIZE(image));
    // The row stride 0 asks for tightly packed rows. If the pixel data is damaged, the result is
    // emptied, yet width and height are still filled in from the header.
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) out.clear();
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    png_image_free(&image);
    return out;
}

// A TIFF file written through libtiff into a temporary file and read back.
struct TiffPicture {
    int width = 1, height = 1, bitsPerSample = 8, samples = 3;
    int photometric = PHOTOMETRIC_RGB;
    int rowsPerStrip = 0;  // 0: all rows in one strip
    int compression = COMPRESSION_NONE;
    // Either all three are empty or each holds 2 to the power of bitsPerSample values; only red is
    // tested before the map is written.
    std::vector<uint16_t> red, green, blue;  // colour map
};

inline std::vector<uint8_t> EncodeTiff(const TiffPicture& picture, const std::vector<std::vector<uint8_t>>& rows) {
    char path[] = "/tmp/velm_fixture_XXXXXX";
    // mkstemp creates the file and replaces the X characters in path with its real name, which is
    // why path is a writable array and can be used again below for reading and removal.
    int fd = mkstemp(path);
    if (fd < 0) return {};
    TIFF* tif = TIFFFdOpen(fd, path, "w");
    if (!tif) return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(picture.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(picture.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(picture.bitsPerSample));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(picture.samples));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, static_cast<uint16_t>(picture.photometric));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, static_cast<uint16_t>(PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, static_cast<uint16_t>(picture.compression));
    // A strip height of 0 stands for the whole picture, so the tag is always present in the file;
    // height 3 with rowsPerStrip 0 writes 3.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP,
                 static_cast<uint32_t>(picture.rowsPerStrip ? picture.rowsPerStrip : picture.height));
    // RGB needs only three samples, so the fourth has to be declared, here as opacity that has not
    // been multiplied into the colours.
    if (picture.samples == 4) {
        uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (!picture.red.empty())
        TIFFSetField(tif, TIFFTAG_COLORMAP, picture.red.data(), picture.green.data(), picture.blue.data());
    // libtiff works out the length of a scanline from the width, samples and depth, so each row
    // must hold at least that many bytes.
    for (int y = 0; y < picture.height; ++y) TIFFWriteScanline(tif, const_cast<uint8_t*>(rows[y].data()), y, 0);
    // Closing writes the remaining strip and the directory and also closes the descriptor. Read
    // before this, the file would be incomplete.
    TIFFClose(tif);
    std::vector<uint8_t> out;
    if (FILE* f = std::fopen(path, "rb")) {
        uint8_t chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0) out.insert(out.end(), chunk, chunk + n);
        std::fclose(f);
    }
    std::remove(path);
    return out;
}

}  // namespace velm_test
