#include "ui/watermark_preview.h"

#include <QPainter>
#include <QTemporaryDir>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "pdf/content/engine.h"
#include "watermark/text_watermark.h"
#include "ui/watermark_units.h"

namespace veltrane::ui {
namespace {

// One empty page, with a cross-reference table that points where the objects are.
std::string BlankPagePdf() {
  std::ostringstream pdf;
  std::vector<std::streamoff> offsets;
  pdf << "%PDF-1.4\n";
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(kPreviewPageWidth) + " " +
          std::to_string(kPreviewPageHeight) + "] /Resources << >> /Contents 4 0 R >>",
      "<< /Length 0 >>\nstream\n\nendstream"};
  for (size_t i = 0; i < 4; ++i) {
    offsets.push_back(pdf.tellp());
    pdf << i + 1 << " 0 obj\n" << objects[i] << "\nendobj\n";
  }
  const auto xref = pdf.tellp();
  pdf << "xref\n0 5\n0000000000 65535 f \n";
  for (auto o : offsets) {
    char line[21];
    std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(o));
    pdf << line;
  }
  pdf << "trailer\n<< /Size 5 /Root 1 0 R >>\nstartxref\n" << xref << "\n%%EOF\n";
  return pdf.str();
}

}  // namespace

bool StampPreviewPage(const watermark::TextWatermark& text, const std::filesystem::path& pdf, std::string* error) {
  const std::filesystem::path blank = pdf.parent_path() / "blank.pdf";
  std::ofstream(blank, std::ios::binary) << BlankPagePdf();
  pdf::TPDFEngine engine;
  if (engine.LoadFromFile(blank.string()) != 1) {
    *error = "the blank page cannot be read";
    return false;
  }
  std::string problems;
  watermark::ApplyContext context;
  context.log = [&problems](const std::string& line) { problems += line + "\n"; };
  if (!text.Draw(engine, context)) {
    *error = problems.empty() ? "the watermark cannot be drawn" : problems;
    return false;
  }
  if (engine.SaveToFile(pdf.string()) != 1) {
    *error = "the preview page cannot be saved";
    return false;
  }
  return true;
}

QImage RenderFirstPage(const std::filesystem::path& pdf) {
  std::unique_ptr<poppler::document> document(poppler::document::load_from_file(pdf.string()));
  if (!document || document->pages() < 1) return {};
  std::unique_ptr<poppler::page> page(document->create_page(0));
  if (!page) return {};
  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  renderer.set_image_format(poppler::image::format_argb32);
  const poppler::image image = renderer.render_page(page.get(), 72, 72);
  if (!image.is_valid()) return {};
  return QImage(reinterpret_cast<const uchar*>(image.const_data()), image.width(), image.height(),
                image.bytes_per_row(), QImage::Format_ARGB32)
      .copy();
}

QImage TextWatermarkPreview(const watermark::TextWatermark& text, std::string* error) {
  QTemporaryDir folder;
  if (!folder.isValid()) {
    *error = "no temporary folder for the preview";
    return {};
  }
  const std::filesystem::path pdf = std::filesystem::path(folder.path().toStdString()) / "preview.pdf";
  if (!StampPreviewPage(text, pdf, error)) return {};
  QImage page = RenderFirstPage(pdf);
  if (page.isNull()) {
    *error = "the preview page cannot be rendered";
    return {};
  }
  // The margin area, in blue dots.
  auto points = [](double m, double reference) { return m > 0 && m < 1 ? m * reference : m; };
  const double left = points(text.marLeft, kReferenceWidth), right = points(text.marRight, kReferenceWidth);
  const double top = points(text.marTop, kReferenceHeight), bottom = points(text.marBottom, kReferenceHeight);
  QPainter p(&page);
  p.setPen(QPen(Qt::blue, 1, Qt::DotLine));
  p.drawRect(QRectF(left, top, page.width() - left - right - 1, page.height() - top - bottom - 1));
  return page;
}

}  // namespace veltrane::ui
