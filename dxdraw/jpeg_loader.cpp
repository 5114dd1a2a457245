// LoadJpegToDib: JPEG pictures from memory through libjpeg's decompressor.
//
// libjpeg's error exit must not return, so it jumps back to the setjmp of DecodeJpegInto;
// that function keeps nothing with a destructor alive across library calls.
#include <cstdio>  // jpeglib.h needs FILE and size_t first

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>

#include "dxdraw/library_messages.h"
#include "dxdraw/loaders.h"
#include "platform/msgbox.h"

namespace DxDraw {
namespace {

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

struct JpegMemorySource {
    jpeg_source_mgr pub;
    const uint8_t* data;
    size_t size;
};

// Two bytes handed to the decoder once the data is used up: an end-of-image marker, so a
// cut-off file ends the picture instead of being read again from its start.
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void JpegErrorExit(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    ShowLibraryError(u"JPEG Library Error", text, nullptr, platform::MB_OK | platform::MB_ICONERROR);
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

void JpegOutputMessage(j_common_ptr cinfo) {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    DebugLibraryWarning(u"JPEG Library Warning", text);
}

void JpegInitSource(j_decompress_ptr) {}
void JpegTermSource(j_decompress_ptr) {}

boolean JpegFillInputBuffer(j_decompress_ptr cinfo) {
    WARNMS(cinfo, JWRN_JPEG_EOF);
    cinfo->src->next_input_byte = kEndOfImage;
    cinfo->src->bytes_in_buffer = sizeof(kEndOfImage);
    return TRUE;
}

void JpegSkipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* src = cinfo->src;
    if (static_cast<size_t>(count) > src->bytes_in_buffer) {
        // Past the end: what follows is the end marker.
        JpegFillInputBuffer(cinfo);
        return;
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<size_t>(count);
}

struct JpegJob {
    jpeg_decompress_struct cinfo;
    JpegErrorManager err;
    JpegMemorySource source;
    PackedDib* dib = nullptr;  // owned until handed out
    bool created = false;
};

bool DecodeJpegInto(JpegJob* job) {
    jpeg_decompress_struct* cinfo = &job->cinfo;
    cinfo->err = jpeg_std_error(&job->err.pub);
    job->err.pub.error_exit = JpegErrorExit;
    job->err.pub.output_message = JpegOutputMessage;
    if (setjmp(job->err.jump)) return false;
    // Marked first: a failure inside the create leaves a record that destroy accepts.
    job->created = true;
    jpeg_create_decompress(cinfo);

    JpegMemorySource* src = &job->source;
    src->pub.next_input_byte = src->data;
    src->pub.bytes_in_buffer = src->size;
    src->pub.init_source = JpegInitSource;
    src->pub.fill_input_buffer = JpegFillInputBuffer;
    src->pub.skip_input_data = JpegSkipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = JpegTermSource;
    cinfo->src = &src->pub;

    jpeg_read_header(cinfo, TRUE);
    if (!IsSanePictureSize(cinfo->image_width, cinfo->image_height)) return false;
    // Colour and greyscale pictures come out as blue, green, red triples, the DIB's order;
    // CMYK has no faithful conversion here and is refused.
    if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK) {
        DebugLibraryWarning(u"JPEG Library Warning", "CMYK pictures are not supported");
        return false;
    }
    cinfo->out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_components != 3 || !IsSanePictureSize(cinfo->output_width, cinfo->output_height)) return false;

    const int32_t width = static_cast<int32_t>(cinfo->output_width);
    const int32_t height = static_cast<int32_t>(cinfo->output_height);
    job->dib = MakePackedDib(width, height, 24, 0).release();
    if (!job->dib) return false;
    job->dib->Header()->biSizeImage = static_cast<uint32_t>(DibStride(width, 24) * static_cast<size_t>(height));
    // The first scan line is the top row, the last row of the bottom-up block.
    const size_t stride = DibStride(width, 24);
    uint8_t* bits = job->dib->Bits();
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW rows[8];
        JDIMENSION want = cinfo->output_height - cinfo->output_scanline;
        if (want > 8) want = 8;
        for (JDIMENSION i = 0; i < want; ++i)
            rows[i] =
                bits + static_cast<size_t>(height - 1 - static_cast<int32_t>(cinfo->output_scanline + i)) * stride;
        if (jpeg_read_scanlines(cinfo, rows, want) == 0) return false;
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

}  // namespace

std::unique_ptr<PackedDib> LoadJpegToDib(const uint8_t* data, size_t size) {
    if (!data || size == 0) return nullptr;
    JpegJob job{};
    job.source.data = data;
    job.source.size = size;
    bool ok = DecodeJpegInto(&job);
    std::unique_ptr<PackedDib> dib(job.dib);
    if (job.created) jpeg_destroy_decompress(&job.cinfo);
    if (!ok) dib.reset();
    return dib;
}

}  // namespace DxDraw
