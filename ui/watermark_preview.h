#pragma once
// The watermark editors' preview: the watermark stamped by its real drawer on a blank page of
// 585 x 841 points, and that page rendered by Poppler at one pixel per point, so the editor
// shows what the output gets.

#include <QImage>

#include <filesystem>
#include <string>

namespace veltrane::watermark {
class TextWatermark;
}

namespace veltrane::ui {

inline constexpr int kPreviewPageWidth = 585;
inline constexpr int kPreviewPageHeight = 841;

// Writes the blank page with the watermark stamped on it to `pdf`; false with `error` set when
// the drawer or the save failed.
bool StampPreviewPage(const watermark::TextWatermark& text, const std::filesystem::path& pdf, std::string* error);
// The first page of a PDF at 72 pixels per inch; a null image when it cannot be rendered.
QImage RenderFirstPage(const std::filesystem::path& pdf);
// Both, in a private temporary folder, with the margin area outlined in blue dots.
QImage TextWatermarkPreview(const watermark::TextWatermark& text, std::string* error);

}  // namespace veltrane::ui
