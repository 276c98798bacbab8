/*
 * Builds the watermark editors' preview by writing a one-page blank PDF, letting the watermark's
 * own Draw stamp it through a TPDFEngine, and rendering the result with Poppler over the page
 * picture. Stamp is the shared path: it writes blank.pdf next to the target, loads it, runs the
 * drawer with a context whose log collects problems, then saves. Preview adds a temporary folder,
 * the paper from PreviewPaper, RenderFirstPage and the dotted margin outline. WatermarkPreview and
 * StampPreviewPage only choose the drawer and the page width. RenderFirstPage holds the fontconfig
 * mutex while Poppler renders, then blends two renders onto the paper.
 */
#include "ui/watermark_preview.h"

#include <QPainter>
#include <QTemporaryDir>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>

#include "pdf/content/engine.h"
#include "platform/font_engine.h"
#include "platform/locations.h"
#include "watermark/image_watermark.h"
#include "watermark/text_watermark.h"

namespace veltrane::ui {
namespace {

using Drawer = std::function<bool(pdf::TPDFEngine&, const watermark::ApplyContext&)>;

// One empty page, with a cross-reference table that points where the objects are.
std::string BlankPagePdf(int width, int height) {
  std::ostringstream pdf;
  std::vector<std::streamoff> offsets;
  pdf << "%PDF-1.4\n";
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " + std::to_string(height) +
          "] /Resources << >> /Contents 4 0 R >>",
      "<< /Length 0 >>\nstream\n\nendstream"};
  for (size_t i = 0; i < 4; ++i) {
    // The byte position where object i + 1 begins; its cross-reference entry must point exactly
    // here, so the position is taken before the "N 0 obj" header is written.
    offsets.push_back(pdf.tellp());
    pdf << i + 1 << " 0 obj\n" << objects[i] << "\nendobj\n";
  }
  const auto xref = pdf.tellp();
  // Entry 0 is the head of the free list; the subsection covers 5 entries, that head plus the four
  // objects.
  pdf << "xref\n0 5\n0000000000 65535 f \n";
  for (auto o : offsets) {
    char line[21];
    // Each entry is exactly 20 bytes: a 10-digit offset, a space, a 5-digit generation, a space,
    // "n", a space and a newline. The 21-byte buffer leaves room for the terminator.
    std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(o));
    pdf << line;
  }
  // startxref gives the offset of the "xref" keyword recorded above, so a reader can find the
  // table from the end of the file.
  pdf << "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" << xref << "\n%%EOF\n";
  return pdf.str();
}

bool Stamp(const Drawer& draw, int width, int height, const std::filesystem::path& pdf, std::string* error) {
  // The blank page is written beside the output, so for Preview it lands in the same temporary
  // folder.
  const std::filesystem::path blank = pdf.parent_path() / "blank.pdf";
  std::ofstream(blank, std::ios::binary) << BlankPagePdf(width, height);
  pdf::TPDFEngine engine;
  if (engine.LoadFromFile(blank.string()) != 1) {
    *error = "the blank page cannot be read";
    return false;
  }
  std::string problems;
  watermark::ApplyContext context;
  // Every line the drawer logs is collected, so a failed draw returns the drawer's own reasons
  // rather than the generic message.
  context.log = [&problems](const std::string& line) { problems += line + "\n"; };
  if (!draw(engine, context)) {
    *error = problems.empty() ? "the watermark cannot be drawn" : problems;
    return false;
  }
  if (engine.SaveToFile(pdf.string()) != 1) {
    *error = "the preview page cannot be saved";
    return false;
  }
  return true;
}

QImage Preview(const Drawer& draw, const watermark::TWatermarkSettings& margins, int width, std::string* error) {
  QImage paper = PreviewPaper(error);
  if (paper.isNull()) return {};
  QTemporaryDir folder;
  if (!folder.isValid()) {
    *error = "no temporary folder for the preview";
    return {};
  }
  const std::filesystem::path pdf = std::filesystem::path(folder.path().toStdString()) / "preview.pdf";
  // Both kinds of watermark share the page height; only the width differs, 585 for text and 595
  // for pictures.
  if (!Stamp(draw, width, kPreviewPageHeight, pdf, error)) return {};
  QImage page = RenderFirstPage(pdf, paper);
  if (page.isNull()) {
    *error = "the preview page cannot be rendered";
    return {};
  }
  // The margin area in blue dots; fractions of the page count as the drawer counts them.
  auto points = [](double m, double size) { return m > 0 && m < 1 ? m * size : m; };
  const double w = page.width(), h = page.height();
  const double left = points(margins.marLeft, w), right = points(margins.marRight, w);
  const double top = points(margins.marTop, h), bottom = points(margins.marBottom, h);
  QPainter p(&page);
  p.setPen(QPen(Qt::blue, 1, Qt::DotLine));
  // The box runs from left/top to the far margins, one pixel short, so the dotted line's right and
  // bottom edges stay on the image when those margins are 0.
  p.drawRect(QRectF(left, top, w - left - right - 1, h - top - bottom - 1));
  return page;
}

}  // namespace

bool StampPreviewPage(const watermark::TextWatermark& text, const std::filesystem::path& pdf, std::string* error) {
  // Each overload hands Stamp a lambda that forwards to the watermark's own Draw, so the preview
  // runs the same drawing code as the output.
  return Stamp([&text](auto& engine, const auto& context) { return text.Draw(engine, context); }, kPreviewPageWidth,
               kPreviewPageHeight, pdf, error);
}

bool StampPreviewPage(const watermark::ImageWatermark& image, const std::filesystem::path& pdf, std::string* error) {
  return Stamp([&image](auto& engine, const auto& context) { return image.Draw(engine, context); },
               kImagePreviewPageWidth, kPreviewPageHeight, pdf, error);
}

QImage RenderFirstPage(const std::filesystem::path& pdf, const QImage& paper) {
  // Poppler finds the fonts a page does not embed through fontconfig, which a conversion's font
  // engine may be using on its worker at the same time.
  std::unique_lock fonts(platform::FontconfigMutex());
  std::unique_ptr<poppler::document> document(poppler::document::load_from_file(pdf.string()));
  // A file that cannot be loaded, or a document without pages, yields a null image.
  if (!document || document->pages() < 1) return {};
  std::unique_ptr<poppler::page> page(document->create_page(0));
  if (!page) return {};
  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  renderer.set_image_format(poppler::image::format_argb32);
  // Renders page 0 at 72 dpi, one pixel per point, on the given opaque paper colour. The pixels
  // are copied because a QImage built on a buffer only points at it, and Poppler's image is gone
  // when the lambda returns.
  auto render = [&](poppler::argb paper_color) {
    renderer.set_paper_color(paper_color);
    const poppler::image image = renderer.render_page(page.get(), 72, 72);
    if (!image.is_valid()) return QImage();
    return QImage(reinterpret_cast<const uchar*>(image.const_data()), image.width(), image.height(),
                  image.bytes_per_row(), QImage::Format_RGB32)
        .copy();
  };
  const QImage white = render(0xFFFFFFFF);
  // Without a paper picture the white render is the result; a failed white render also ends here,
  // as a null image.
  if (paper.isNull() || white.isNull()) return white;
  // The renderer paints opaque paper only. On black paper each channel is the ink times its
  // coverage; white minus black is what shows through; so the page over any paper is
  // black + paper * (white - black) / 255, channel by channel.
  const QImage black = render(0xFF000000);
  // Both renders are done, so fontconfig is released before the pixel loop.
  fonts.unlock();
  // Two renders of different sizes cannot be blended pixel by pixel, so the result is a null
  // image.
  if (black.size() != white.size()) return {};
  QImage out = paper.scaled(white.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
    const auto* w = reinterpret_cast<const QRgb*>(white.constScanLine(y));
    const auto* b = reinterpret_cast<const QRgb*>(black.constScanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      // One channel as an example: ink 40 on black, 200 on white, paper 100 gives 40 + (100 * 160
      // + 127) / 255 = 40 + 63 = 103. The + 127 rounds to the nearest value, and the clamp keeps
      // the result in 0..255.
      auto over = [](int ink, int through, int p) { return std::clamp(ink + (p * through + 127) / 255, 0, 255); };
      o[x] = qRgb(over(qRed(b[x]), qRed(w[x]) - qRed(b[x]), qRed(o[x])),
                  over(qGreen(b[x]), qGreen(w[x]) - qGreen(b[x]), qGreen(o[x])),
                  over(qBlue(b[x]), qBlue(w[x]) - qBlue(b[x]), qBlue(o[x])));
    }
  }
  return out;
}

QImage PreviewPaper(std::string* error) {
  const std::filesystem::path file = platform::ProgramFolder() / "Background.bmp";
  QImage paper(QString::fromStdString(file.string()));
  // A missing or unreadable file gives a null QImage, which makes Preview return an empty image
  // carrying this message.
  if (paper.isNull()) *error = "the page picture " + file.string() + " cannot be read";
  return paper;
}

QImage WatermarkPreview(const watermark::TextWatermark& text, std::string* error) {
  return Preview([&text](auto& engine, const auto& context) { return text.Draw(engine, context); }, text,
                 kPreviewPageWidth, error);
}

// The || returns true without calling Draw while ImageSteam is empty, because Draw itself returns
// false when there is no picture.
QImage WatermarkPreview(const watermark::ImageWatermark& image, std::string* error) {
  // Before a picture is chosen the page shows its margins only.
  return Preview(
      [&image](auto& engine, const auto& context) { return image.ImageSteam.empty() || image.Draw(engine, context); },
      image, kImagePreviewPageWidth, error);
}

}  // namespace veltrane::ui
