#include "postprocess/pipeline_steps.h"

#include "pdf/content/engine.h"
#include "postprocess/nup.h"
#include "postprocess/page_number.h"
#include "postprocess/properties.h"
#include "postprocess/security.h"
#include "postprocess/viewer_settings.h"
#include "settings/app_settings.h"
#include "settings/merge_setting.h"
#include "settings/security_set.h"

namespace veltrane::postprocess {

EngineSteps::EngineSteps(const PipelineSources& sources) : sources_(sources) {}
EngineSteps::~EngineSteps() = default;

bool EngineSteps::Open(const std::filesystem::path& pdf) {
  engine_ = std::make_unique<pdf::TPDFEngine>();
  openError_.clear();
  if (engine_->LoadFromFile(pdf.string()) != 1) {
    openError_ = engine_->LastErrorText();
    return false;
  }
  // A printed PDF carries no password; one that opens with the empty password is decrypted so
  // the later steps (and the security step) see plain objects.
  engine_->SetPassword("");
  if (!engine_->Encrypted() || engine_->Unencrypt() == 1) return true;
  openError_ = engine_->CannotChangeReason();
  if (openError_.empty()) openError_ = "encrypted, and its encryption cannot be removed";
  return false;
}

void EngineSteps::LayOutSheets() {
  if (!sources_.app) return;
  const settings::TAPPSettings& a = *sources_.app;
  LayoutPages(*engine_, NupSettings{a.PLayoutPageNum, a.PLayoutPageOrder == 0, a.PGutterSizeX,
                                    a.PGutterSizeY, a.PMarginLeft, a.PMarginTop, a.PMarginRight,
                                    a.PMarginBottom});
}

void EngineSteps::NumberPages() {
  if (!sources_.page_number) return;
  const int origin = engine_->GetOrigin();
  sources_.page_number->Stamp(*engine_);
  // The stamper leaves the engine in inches from the top-left corner; the later steps expect
  // points and the previous origin (a bookmark's top would otherwise name the page's bottom).
  engine_->SetMeasurementUnits(0);
  engine_->SetOrigin(origin);
}

void EngineSteps::WriteProperties() {
  if (sources_.properties) ApplyDocumentProperties(*engine_, *sources_.properties);
}

void EngineSteps::ApplyViewerSettings() {
  if (sources_.merge) postprocess::ApplyViewerSettings(*engine_, *sources_.merge);
}

void EngineSteps::ApplyWatermarks(const std::filesystem::path& output) {
  if (!sources_.merge || !sources_.merge->ifWatermark || sources_.watermarks.Count() == 0) return;
  const watermark::ApplyContext context{output.string(), sources_.watermark_pages, sources_.log};
  std::vector<std::string> failed;
  // A watermark that fails is logged; the others are still applied and the document is saved.
  sources_.watermarks.ApplyTo(*engine_, context, &failed);
  for (const std::string& name : failed)
    context.Log("Veltrane:-Watermark \"" + name + "\" not applied to " + output.string());
}

void EngineSteps::BuildBookmarks() {
  if (sources_.security_set && sources_.security_set->hBookmarkEanbled)
    ReplaceBookmarksWithHeadings(*engine_, sources_.headings);
}

void EngineSteps::ApplySecurity() {
  // A protection that cannot be applied throws SecurityError: nothing is saved unprotected.
  if (sources_.security) sources_.security->Apply(*engine_);
}

bool EngineSteps::Save(const std::filesystem::path& to) {
  engine_->SetCompactSave(sources_.security_set != nullptr && sources_.security_set->hCompactOutput);
  return engine_->SaveToFile(to.string()) == 1;
}

}  // namespace veltrane::postprocess
