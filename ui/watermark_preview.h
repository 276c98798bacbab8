#pragma once
// The watermark editors' preview: the watermark stamped by its real drawer on a blank page (585 x
// 841 points for text, 595 x 841 for pictures), and that page rendered by Poppler at one pixel
// per point over the page picture "Background.bmp", so the editor shows what the output gets
// (shadows and link borders included: the drawer decides, the preview only shows).

#include <QImage>

#include <filesystem>
#include <string>

namespace veltrane::watermark {
class ImageWatermark;
class TextWatermark;
}

namespace veltrane::ui {

inline constexpr int kPreviewPageWidth = 585;
inline constexpr int kPreviewPageHeight = 841;
inline constexpr int kImagePreviewPageWidth = 595;

// Writes the blank page with the watermark stamped on it to `pdf`; false with `error` set when
// the drawer or the save failed.
bool StampPreviewPage(const watermark::TextWatermark& text, const std::filesystem::path& pdf, std::string* error);
bool StampPreviewPage(const watermark::ImageWatermark& image, const std::filesystem::path& pdf, std::string* error);
// The first page of a PDF at 72 pixels per inch on white paper, or over `paper` (scaled to the
// page) when given; a null image when it cannot be rendered.
QImage RenderFirstPage(const std::filesystem::path& pdf, const QImage& paper = QImage());
// "Background.bmp" from the program's folder; a null image with `error` set when it cannot be read.
QImage PreviewPaper(std::string* error);
// Stamp and render in a private temporary folder, over the page picture, with the margin area
// outlined in blue dots.
QImage WatermarkPreview(const watermark::TextWatermark& text, std::string* error);
QImage WatermarkPreview(const watermark::ImageWatermark& image, std::string* error);

}  // namespace veltrane::ui
