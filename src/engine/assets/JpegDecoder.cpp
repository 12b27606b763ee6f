#include "engine/assets/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace tilehost::engine::jpeg {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back into
// Decode. Decode keeps no object with a destructor between the jump's set-up and its target.
struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnFatal(j_common_ptr info)
{
    auto* error = reinterpret_cast<ErrorJump*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

void OnMessage(j_common_ptr, int) {} // warnings about damaged data: decode what is there

} // namespace

Decoded Decode(std::span<const std::uint8_t> bytes, std::string (*acceptSize)(int width, int height))
{
    Decoded result;
    jpeg_decompress_struct info;
    ErrorJump error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnFatal;
    error.manager.emit_message = OnMessage;
    error.message[0] = '\0';
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        result.error = error.message;
        result.rgba.clear();
        return result;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    result.width = static_cast<int>(info.image_width);
    result.height = static_cast<int>(info.image_height);
    result.error = acceptSize(result.width, result.height);
    if (!result.error.empty()) {
        jpeg_destroy_decompress(&info);
        return result;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    const std::size_t stride = static_cast<std::size_t>(result.width) * 4;
    result.rgba.resize(stride * static_cast<std::size_t>(result.height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = result.rgba.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return result;
}

} // namespace tilehost::engine::jpeg
