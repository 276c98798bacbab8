// TPDFEngine: deleting pages, capturing pages as forms and drawing them.
#include <chrono>
#include <random>

#include "pdf/content/engine.h"
#include "pdf/content/engine_capture_operators.h"
#include "pdf/core/page_deletion.h"

namespace veltrane::pdf {

// Exceptions from the deletion become 0; any other result passes through unchanged.
int TPDFEngine::DeletePages(int firstPage, int count) {
  try {
    return pdf::DeletePages(Doc(), firstPage, count);
  } catch (const std::exception&) {
    return 0;
  }
}

// Refuses when fewer than two pages exist, so the tree never empties this way. The old index is
// then reselected, clamped: hiding page 5 of 5 selects the new last page 4, and hiding page 2 of 5
// selects the page that moved into slot 2.
int TPDFEngine::HidePage() {
  TPDFPageTree& tree = Doc().PageTree();
  if (tree.PageCount() < 2) return 0;
  const int index = tree.SelectedIndex();
  if (!RemoveSelectedPage(Doc())) return 0;
  const int count = tree.PageCount();
  tree.SelectPage(std::max(1, std::min(index, count)));
  return 1;
}

// Mixes clock ticks, a random byte, a counter that grows on each call and the selected document's
// id. Two captures in the same clock tick therefore still get different seeds; CapturedPageName
// turns the seed into the name.
std::string TPDFEngine::NextCapturedPageName() {
  static std::mt19937 random{std::random_device{}()};
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  const std::string seed = std::to_string(now) + std::to_string(random() % 256) +
                           std::to_string(++captureCounter_) + std::to_string(selected_->id);
  return CapturedPageName(seed);
}

// The list of the selected document takes ownership, while the id refers to the raw pointer. A
// null capture stores nothing and gives 0.
int TPDFEngine::KeepCaptured(std::unique_ptr<TPDFCapturedPage> captured) {
  if (!captured) return 0;
  TPDFCapturedPage* kept = captured.get();
  capturedPages_[selected_->id].push_back(std::move(captured));
  return IssueId(EngineObjectKind::CapturedPage, kept);
}

int TPDFEngine::CapturePageEx(int page, int options) {
  TPDFPageTree& tree = Doc().PageTree();
  const int count = tree.PageCount();
  // At least two pages are required because the page is hidden afterwards, and HidePage refuses on
  // a single page. The selection made here is the page that HidePage removes.
  if (page < 1 || page > count || count < 2 || !tree.SelectPage(page)) return 0;
  std::unique_ptr<TPDFCapturedPage> captured;
  try {
    // On an exception captured stays null, so KeepCaptured returns 0 while the page is still
    // hidden.
    captured = pdf::CapturePage(Doc(), options, NextCapturedPageName());
  } catch (const std::exception&) {
  }
  // The page leaves the tree even when it gave no form: its content is gone
  // either way, and a layout that captures page 1 again and again must move on.
  HidePage();
  return KeepCaptured(std::move(captured));
}

std::vector<int> TPDFEngine::CaptureLeadingPages(int count, int options) {
  std::vector<int> ids;
  std::vector<std::unique_ptr<TPDFCapturedPage>> captured;
  try {
    // If this throws, captured stays empty and no ids are returned, not even for pages already
    // captured.
    captured = pdf::CaptureLeadingPages(Doc(), count, options, [this] { return NextCapturedPageName(); });
  } catch (const std::exception&) {
  }
  ids.reserve(captured.size());
  // Ids follow the order of the returned captures.
  for (auto& one : captured) ids.push_back(KeepCaptured(std::move(one)));
  return ids;
}

const TPDFCapturedPage* TPDFEngine::FindCaptured(int capturedId) const {
  // An unknown id or an id of another kind gives null, and the width and height then read 0.
  const IdEntry* entry = LookupId(capturedId, EngineObjectKind::CapturedPage);
  return entry ? static_cast<const TPDFCapturedPage*>(entry->object) : nullptr;
}

double TPDFEngine::CapturedPageWidth(int capturedId) const {
  const TPDFCapturedPage* captured = FindCaptured(capturedId);
  return captured ? captured->box.width : 0;
}

double TPDFEngine::CapturedPageHeight(int capturedId) const {
  const TPDFCapturedPage* captured = FindCaptured(capturedId);
  return captured ? captured->box.height : 0;
}

// Captured pages are drawn with the same painter and layer state as every other drawing call,
// so a stamp drawn on the sheet afterwards lands in the same working layer.
int TPDFEngine::DrawCapturedOperators(const TPDFCapturedPage& captured, const std::string& operators) {
  TPDFPainter* painter = ActivePainter();
  // The painter is null when no page is selected.
  if (painter == nullptr || captured.form == nullptr) return 0;
  // Registered on the selected page under the captured name that the "/name Do" line refers to.
  RegisterPageResource("XObject", captured.name, captured.form->Resolve());
  std::string_view rest = operators;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    painter->AppendLine(rest.substr(0, end));
    // The last line may lack a line feed; npos then consumes the rest, and a trailing line feed
    // ends the loop without an empty line.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  painter->CopyBackNow();
  return 1;
}

int TPDFEngine::DrawCapturedPage(int capturedId, double left, double top, double width, double height) {
  const TPDFCapturedPage* captured = FindCaptured(capturedId);
  if (!captured) return 0;
  try {
    // The page's box is fitted into the target rectangle, converted to points; any exception from
    // here on gives 0.
    const PdfMatrix placement = CapturedPlacement(captured->box, ToPointsX(left), ToPointsY(top),
                                                  ToPointsLength(width), ToPointsLength(height));
    return DrawCapturedOperators(*captured, CapturedPageOperators({placement}, captured->name,
                                                                  Doc().Pool().Precision));
  } catch (const std::exception&) {
    return 0;
  }
}

int TPDFEngine::DrawRotatedCapturedPage(int capturedId, double left, double bottom, double width, double height,
                                        double angle) {
  const TPDFCapturedPage* captured = FindCaptured(capturedId);
  if (!captured) return 0;
  try {
    const RotatedPlacement r = CapturedRotatedPlacement(captured->box, ToPointsX(left), ToPointsY(bottom),
                                                        ToPointsLength(width), ToPointsLength(height), angle);
    // Rotation is emitted before scale, each as its own cm line, with the page's box and the angle
    // deciding both matrices.
    return DrawCapturedOperators(*captured, CapturedPageOperators({r.rotation, r.scale}, captured->name,
                                                                  Doc().Pool().Precision));
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace veltrane::pdf
