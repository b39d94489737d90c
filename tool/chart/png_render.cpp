/*
 * Renders an SVG document to PNG through two C libraries. The text is parsed into a handle, its
 * pixel size sets the image, the document is drawn on it, and cairo passes the encoded bytes to
 * the output stream. A failure that is detected on the way goes through one function that throws
 * DataError, and smart pointers release the C objects during that throw.
 */
#include "png_render.h"

#include "tool_errors.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>

namespace zeptrend {

namespace {

// The deleters need no null check, as std::unique_ptr calls them only for a non-null pointer.
struct GObjectRelease {
    void operator()(RsvgHandle *handle) const { g_object_unref(handle); }
};
struct SurfaceRelease {
    void operator()(cairo_surface_t *surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
    void operator()(cairo_t *context) const { cairo_destroy(context); }
};
struct ErrorRelease {
    void operator()(GError *error) const { g_error_free(error); }
};

cairo_status_t write_to_stream(void *closure, const unsigned char *data, unsigned int length)
{
    // The closure is the stream that write_png hands to cairo below.
    auto &out = *static_cast<std::ostream *>(closure);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(length));
    return out ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

[[noreturn]] void refuse(const std::string &reason)
{
    throw DataError("cannot render the chart as PNG: " + reason);
}

} // namespace

void write_png(const std::string &svg, std::ostream &out, double scale)
{
    GError *raw_error = nullptr;
    const std::unique_ptr<RsvgHandle, GObjectRelease> handle(rsvg_handle_new_from_data(
        reinterpret_cast<const guint8 *>(svg.data()), svg.size(), &raw_error));
    // Owned before the check, so that the error is freed when refuse throws; its message has been
    // copied by then.
    const std::unique_ptr<GError, ErrorRelease> error(raw_error);
    if (!handle) {
        refuse(error ? error->message : "librsvg read no document");
    }
    gdouble width = 0.0;
    gdouble height = 0.0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &width, &height)) {
        refuse("the chart has no size in pixels");
    }
    // Rounded up so that no part of a pixel is lost: a width of 100.3 at scale 2 gives 201.
    const std::unique_ptr<cairo_surface_t, SurfaceRelease> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(width * scale)),
                                   static_cast<int>(std::ceil(height * scale))));
    const std::unique_ptr<cairo_t, ContextRelease> context(cairo_create(surface.get()));
    // A context made on a failed surface carries that surface's error, so one check covers both.
    if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) {
        refuse(cairo_status_to_string(cairo_status(context.get())));
    }
    const RsvgRectangle viewport{0.0, 0.0, width * scale, height * scale};
    GError *raw_render_error = nullptr;
    const bool rendered =
        rsvg_handle_render_document(handle.get(), context.get(), &viewport, &raw_render_error);
    const std::unique_ptr<GError, ErrorRelease> render_error(raw_render_error);
    if (!rendered) {
        refuse(render_error ? render_error->message : "librsvg drew nothing");
    }
    const cairo_status_t written =
        cairo_surface_write_to_png_stream(surface.get(), write_to_stream, &out);
    if (written != CAIRO_STATUS_SUCCESS) {
        refuse(cairo_status_to_string(written));
    }
}

} // namespace zeptrend
