// DecodePicture: PNG files through libpng's simplified reader, JPEG files through
// libjpeg(-turbo), both turned into 24-bit bottom-up DIB bits.
#include "win/gdi.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>

namespace {

constexpr LONG kMaxSide = 0x7FFF;            // DIB users take the low 16 bits
constexpr uint64_t kMaxPixels = 64ull << 20; // larger pictures are refused
constexpr unsigned char kPngMagic[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Each pixel takes three bytes, and the sum is rounded up to the multiple of four that DIB rows
// need: width 5 gives 15 + 3 = 18, masked to 16.
DWORD row_bytes(LONG width) {
    return (static_cast<DWORD>(width) * 3 + 3) & ~3u;
}

// Both sides are tested before they are multiplied, so the product stays small, and the accepted
// pixel count keeps biSizeImage within a DWORD. 8192 x 8192 is exactly the limit and passes. A
// refusal leaves *bi untouched.
bool fill_header(BITMAPINFOHEADER* bi, uint64_t width, uint64_t height) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        width * height > kMaxPixels) {
        return false;
    }
    *bi = BITMAPINFOHEADER{};
    bi->biSize = sizeof(BITMAPINFOHEADER);
    bi->biWidth = static_cast<LONG>(width);
    // A positive height marks the DIB as bottom-up, which is why both decoders reverse the row
    // order.
    bi->biHeight = static_cast<LONG>(height);
    bi->biPlanes = 1;
    bi->biBitCount = 24;
    bi->biCompression = BI_RGB;
    bi->biSizeImage = row_bytes(bi->biWidth) * static_cast<DWORD>(height);
    return true;
}

// With null bits only the header is filled, which lets a caller learn biSizeImage before
// allocating the buffer. Each way out frees the libpng image.
bool decode_png(const void* data, DWORD size, BITMAPINFOHEADER* bi, void* bits) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        png_image_free(&image);
        return false;
    }
    if (!fill_header(bi, image.width, image.height)) {
        png_image_free(&image);
        return false;
    }
    if (!bits) {
        png_image_free(&image);
        return true;
    }
    // BGR bytes as a DIB stores them; alpha is composed over black. Read top-down,
    // then the rows are turned over for the bottom-up DIB.
    image.format = PNG_FORMAT_BGR;
    png_color black{0, 0, 0};
    const DWORD stride = row_bytes(bi->biWidth);
    // Clears the padding at the row ends too, so the output does not depend on what the buffer
    // held.
    std::memset(bits, 0, bi->biSizeImage);
    bool ok =
        png_image_finish_read(&image, &black, bits, static_cast<png_int_32>(stride), nullptr) != 0;
    png_image_free(&image);
    if (ok) {
        auto* rows = static_cast<unsigned char*>(bits);
        // Works from the outer rows inwards; with height 5 it swaps 0 with 4 and 1 with 3, and row
        // 2 stays.
        for (LONG top = 0, bottom = bi->biHeight - 1; top < bottom; ++top, --bottom) {
            std::swap_ranges(rows + size_t(top) * stride, rows + size_t(top + 1) * stride,
                             rows + size_t(bottom) * stride);
        }
    }
    return ok;
}

// mgr must stay the first member: jpeg_fail casts the pointer libjpeg holds back to the whole
// struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg does not expect error_exit to return, and its default handler ends the process; this one
// goes back to the setjmp in decode_jpeg.
void jpeg_fail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void jpeg_quiet(j_common_ptr, int) {}

// Kept apart from the objects with destructors: longjmp leaves through this frame.
bool decode_jpeg(const void* data, DWORD size, BITMAPINFOHEADER* bi, void* bits) {
    jpeg_decompress_struct info{};
    JpegError err{};
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    err.mgr.emit_message = jpeg_quiet;
    // Must be set before the first libjpeg call that can fail. A later error comes back here with
    // 1, and the zeroed info can be destroyed even if creation did not finish.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, static_cast<const unsigned char*>(data), size);
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK ||
        !fill_header(bi, info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    if (!bits) {
        jpeg_destroy_decompress(&info);
        return true;
    }
    // Has to come after jpeg_read_header, which sets a default, and before jpeg_start_decompress,
    // which uses the value.
    info.out_color_space = JCS_EXT_BGR; // libjpeg-turbo: the bytes in DIB order
    jpeg_start_decompress(&info);
    // The stride allows three bytes a pixel; wider output would run past the row.
    if (info.output_components != 3) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const DWORD stride = row_bytes(bi->biWidth);
    std::memset(bits, 0, bi->biSizeImage);
    while (info.output_scanline < info.output_height) {
        // The first row of the picture is the last of a bottom-up DIB.
        JSAMPROW row = static_cast<JSAMPROW>(bits) +
                       size_t(stride) * (info.output_height - 1 - info.output_scanline);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

// The leading bytes choose the decoder. lpBits, when given, must hold biSizeImage bytes, and its
// contents may have changed even when the result is FALSE.
BOOL DecodePicture(const void* lpData, DWORD cbData, BITMAPINFOHEADER* lpbi, void* lpBits) {
    if (!lpData || !lpbi) {
        return FALSE;
    }
    const auto* p = static_cast<const unsigned char*>(lpData);
    // Decoding fills a local header, so the caller's stays as it was on failure.
    BITMAPINFOHEADER bi{};
    bool ok = false;
    if (cbData >= sizeof kPngMagic && std::memcmp(p, kPngMagic, sizeof kPngMagic) == 0) {
        ok = decode_png(lpData, cbData, &bi, lpBits);
    } else if (cbData >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) {
        ok = decode_jpeg(lpData, cbData, &bi, lpBits);
    }
    if (ok) {
        *lpbi = bi;
    }
    return ok ? TRUE : FALSE;
}
