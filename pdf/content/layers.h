#pragma once
// The layers of the selected page: each content stream of the page's Contents array is a layer,
// numbered from 1 in drawing order. The engine draws into exactly one layer at a time, through
// the painter, and marks the streams it creates with /LC /VERE.
//
//   TPDFLayers layers(doc);
//   layers.PreparePage(page);       // Contents becomes an array; the last engine layer, or a
//                                   // new empty one, is selected and loaded into the painter
//   layers.IsolatePageContent();    // "q " first, " Q" last (selected): earlier state cannot leak
//   layers.Painter().DrawBox(...);  // copied back into the selected stream at once
//   layers.PreparePage(next);       // the page left behind is settled (below)
//
// Stamping every page must not cost a stream per page and step. The "q " and " Q" streams are
// one object each, drawn by every isolated page. When a page is left, the engine layers made on
// it that stayed empty go, and a finished layer equal to one an earlier page draws is replaced
// by that one; the streams let go are reused for the next layers made.

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pdf/content/painter.h"
#include "pdf/core/document.h"

namespace veltrane::pdf {

class TPDFLayers {
 public:
  // An existing layer bigger than this is never reused as the working layer.
  static constexpr size_t kMaxReusedLayer = 500000;

  explicit TPDFLayers(TPDFDocument& document);

  // Sets up the layers of a page and selects its working layer (the last one).
  void PreparePage(TPDFDictionary* page);
  TPDFDictionary* Page() const { return page_; }
  // Settles the page and lets it go: the next drawing prepares it afresh (before saving).
  void Release();

  int NewLayer();
  int SelectLayer(int number);
  int MoveLayer(int from, int to);
  int EncapsulateLayer();
  int IsolatePageContent();

  int LayerCount() const { return static_cast<int>(layers_.size()); }
  int SelectedLayer() const { return selected_; }
  bool Editable() const { return editable_; }
  TPDFStream* LayerStream(int number) const;
  TPDFPainter& Painter() { return painter_; }

  // When on, the page's last stream is used as a layer even when the engine did not make it.
  bool UnsafeLayers = false;
  // Set once the page's layers were combined into one: lifts the size limit above.
  bool Combined = false;

  static bool IsEngineLayer(const TPDFStream* stream);
  static bool Loadable(const TPDFStream* stream);

 private:
  TPDFStream* NewEngineStream(std::string content);
  // The engine stream with this content that pages share; made on first use.
  TPDFStream* CommonStream(const std::string& content);
  void SettlePage();
  // Keeps the page tree's count of the pages drawing a stream true.
  void Attach(const TPDFStream* stream);
  void Detach(const TPDFStream* stream);
  // A stream another page draws too: writing it would change that page as well.
  bool Shared(const TPDFStream* stream) const;
  // The layer's stream for writing: a shared one is first replaced on this page by a copy.
  TPDFStream* OwnStream(int number);
  TPDFArray* ContentsArray() const;
  void RebuildList();
  void Select(int number);
  void Store(const std::string& content);

  TPDFDocument& doc_;
  TPDFDictionary* page_ = nullptr;
  std::vector<TPDFStream*> layers_;
  std::unordered_set<const TPDFStream*> made_;  // streams made here: drawn by one page only
  std::unordered_map<std::string, TPDFStream*> common_;  // shared engine streams by content
  std::vector<TPDFStream*> spare_;  // made here, then let go: drawn by no page
  int selected_ = 0;
  bool editable_ = false;
  TPDFPainter painter_;
};

}  // namespace veltrane::pdf
