/*
 * Treats the content streams of one page at a time as numbered layers, and ties the painter's
 * buffer to the selected stream through the copy-back set in the constructor. PreparePage turns
 * Contents into an array of streams, then picks or appends a working layer and loads it. Drawing
 * flows from the painter into Store, which writes through OwnStream, so a stream that other pages
 * draw is first copied. Leaving a page, through PreparePage on another page or through Release,
 * runs SettlePage, which recycles the streams made on it. Attach and Detach keep the page tree's
 * per-stream user counts in step with every Contents change.
 */
#include "pdf/content/layers.h"

#include <algorithm>

namespace veltrane::pdf {

TPDFLayers::TPDFLayers(TPDFDocument& document) : doc_(document) {
  painter_.SetCopyBack([this](const std::string& content) {
    // A layer that could not be loaded would lose its content if the buffer replaced it.
    if (editable_) Store(content);
  });
}

// Engine streams are recognised only by an LC name equal to "VERE" in their dictionary; a null
// stream never counts as one.
bool TPDFLayers::IsEngineLayer(const TPDFStream* stream) {
  return stream != nullptr && stream->Dict()->GetText("LC") == "VERE";
}

// A spare stream already carries the LC mark from when it was first made, so only a newly pooled
// stream needs it set. Recording the result in made_ marks it as drawn by this page alone until
// SettlePage runs.
TPDFStream* TPDFLayers::NewEngineStream(std::string content) {
  TPDFStream* stream = nullptr;
  if (!spare_.empty()) {
    stream = spare_.back();
    spare_.pop_back();
    stream->SetContent(std::move(content), false);
  } else {
    stream = doc_.Pool().NewStream(std::move(content));
    stream->Dict()->SetValue("LC", doc_.Pool().NewName("VERE"));
  }
  made_.insert(stream);
  return stream;
}

namespace {

// A shared stream is only used while it still holds its content: one page alone may have
// drawn into it, or a page that left the tree may have taken it.
bool StillHolds(const TPDFStream* stream, const std::string& content) {
  return stream != nullptr && stream->Raw() == content && stream->Dict()->GetValue("Filter") == nullptr;
}

}  // namespace

// The map entry is taken by reference so that a replacement is stored in place. The new stream is
// erased from made_ at once because many pages will draw it, and Shared must count its users
// instead of treating it as private.
TPDFStream* TPDFLayers::CommonStream(const std::string& content) {
  TPDFStream*& common = common_[content];
  if (!StillHolds(common, content)) {
    common = NewEngineStream(content);
    made_.erase(common);
  }
  return common;
}

void TPDFLayers::Attach(const TPDFStream* stream) { doc_.PageTree().CountContentUser(stream, 1); }
void TPDFLayers::Detach(const TPDFStream* stream) { doc_.PageTree().CountContentUser(stream, -1); }

// Walks Contents from the end so that Delete(i) does not shift the items still to be visited. Only
// unfiltered engine streams made on this page are settled; shared streams and streams that came
// with the file stay as they are.
void TPDFLayers::SettlePage() {
  TPDFArray* contents = ContentsArray();
  if (contents == nullptr) return;
  for (int i = contents->Count() - 1; i >= 0; --i) {
    TPDFObject* item = contents->GetResolved(i);
    TPDFStream* stream = item != nullptr ? item->AsStream() : nullptr;
    if (stream == nullptr || made_.count(stream) == 0 || !IsEngineLayer(stream) ||
        stream->Dict()->GetValue("Filter") != nullptr) {
      continue;
    }
    made_.erase(stream);
    // An empty layer is removed from Contents, and the Detach and spare_ steps below hand it back
    // for reuse.
    if (stream->Raw().empty()) {
      contents->Delete(i);
    } else if (TPDFStream*& common = common_[stream->Raw()]; !StillHolds(common, stream->Raw())) {
      common = stream;  // the first page with this layer: later ones share it
      continue;
    } else {
      // Another page already draws these exact bytes, so this page points to that stream and the
      // local copy is emptied and spared. For example, when two pages are each stamped with the
      // same box, the second page ends up drawing the first page's stream.
      contents->Put(i, doc_.NewReference(common));
      Attach(common);
      stream->SetContent("", false);
    }
    Detach(stream);
    spare_.push_back(stream);
  }
}

// Settles before clearing page_, because SettlePage finds the Contents array through page_.
void TPDFLayers::Release() {
  SettlePage();
  page_ = nullptr;
  layers_.clear();
  selected_ = 0;
  editable_ = false;
}

// A stream in made_ is private whatever the page tree counts; any other stream is shared once more
// than one page draws it.
bool TPDFLayers::Shared(const TPDFStream* stream) const {
  return made_.count(stream) == 0 && doc_.PageTree().ContentUsers(stream) > 1;
}

// Returns the stream unchanged when it is absent or not shared. Otherwise the first Contents item
// that resolves to it gets a new empty stream, engine-marked if the original was, and this page's
// user count moves to the copy. The copy can start empty because callers overwrite it whole with
// content they read beforehand.
TPDFStream* TPDFLayers::OwnStream(int number) {
  TPDFStream* stream = LayerStream(number);
  TPDFArray* contents = ContentsArray();
  if (stream == nullptr || contents == nullptr || !Shared(stream)) return stream;
  for (int i = 0; i < contents->Count(); ++i) {
    if (contents->GetResolved(i) != stream) continue;
    TPDFStream* copy = IsEngineLayer(stream) ? NewEngineStream("") : doc_.Pool().NewStream("");
    // Inserted here as well so that a copy made directly by the pool also counts as private to
    // this page.
    made_.insert(copy);
    contents->Put(i, doc_.NewReference(copy));
    Detach(stream);
    Attach(copy);
    layers_[static_cast<size_t>(number - 1)] = copy;
    return copy;
  }
  return stream;
}

// Returns null when Contents is missing or is a single stream; PreparePage makes it an array
// first.
TPDFArray* TPDFLayers::ContentsArray() const {
  if (page_ == nullptr) return nullptr;
  TPDFObject* contents = page_->GetValue("Contents", true);
  return contents ? contents->AsArray() : nullptr;
}

TPDFStream* TPDFLayers::LayerStream(int number) const {
  if (number < 1 || number > LayerCount()) return nullptr;
  return layers_[static_cast<size_t>(number - 1)];
}

// Only items that resolve to streams become layers, so layer numbers match Contents positions only
// while every item is a stream.
void TPDFLayers::RebuildList() {
  layers_.clear();
  TPDFArray* contents = ContentsArray();
  if (contents == nullptr) return;
  layers_.reserve(static_cast<size_t>(contents->Count()));
  for (int i = 0; i < contents->Count(); ++i) {
    TPDFObject* item = contents->GetResolved(i);
    if (TPDFStream* stream = item ? item->AsStream() : nullptr) layers_.push_back(stream);
  }
}

void TPDFLayers::PreparePage(TPDFDictionary* page) {
  // Re-preparing the same page, as MoveLayer does, skips settling, so the streams made on it stay
  // in made_.
  if (page_ != nullptr && page_ != page) SettlePage();
  page_ = page;
  layers_.clear();
  selected_ = 0;
  editable_ = false;
  // A pool precision of 0 or less falls back to 4.
  painter_.SetDefaultPrecision(doc_.Pool().Precision > 0 ? doc_.Pool().Precision : 4);
  painter_.Reset();
  if (page_ == nullptr) return;

  TPDFStructure& pool = doc_.Pool();
  TPDFObject* contents = page_->GetValue("Contents", true);
  TPDFArray* array = contents ? contents->AsArray() : nullptr;
  // A missing Contents, or one that is neither an array nor a stream, becomes an array holding one
  // empty engine layer.
  if (contents == nullptr || (array == nullptr && contents->AsStream() == nullptr)) {
    array = pool.NewArray();
    TPDFStream* layer = NewEngineStream("");
    array->Add(doc_.NewReference(layer));
    Attach(layer);
    page_->SetValue("Contents", array);
  } else if (array == nullptr) {
    array = pool.NewArray();
    TPDFObject* value = page_->GetValue("Contents");
    page_->Unlink("Contents");
    array->Add(value);
    page_->SetValue("Contents", array);
  }

  // Any item that does not resolve to a stream is replaced by an empty unmarked stream, so every
  // item becomes a layer.
  for (int i = 0; i < array->Count(); ++i) {
    TPDFObject* item = array->GetResolved(i);
    if (item != nullptr && item->AsStream() != nullptr) continue;
    TPDFStream* blank = pool.NewStream("");
    array->Put(i, doc_.NewReference(blank));
    Attach(blank);
  }

  TPDFObject* last = array->Count() > 0 ? array->GetResolved(array->Count() - 1) : nullptr;
  TPDFStream* last_stream = last ? last->AsStream() : nullptr;
  // A last layer we could not load would swallow what is drawn: it gets a new one after it.
  const bool reusable = last_stream != nullptr && (IsEngineLayer(last_stream) || UnsafeLayers) &&
                        Loadable(last_stream) &&
                        (last_stream->Raw().size() <= kMaxReusedLayer || Combined) && !Shared(last_stream);
  // For example, a 600000-byte engine layer exceeds kMaxReusedLayer, so unless Combined is set a
  // new empty layer is appended after it.
  if (!reusable) {
    TPDFStream* layer = NewEngineStream("");
    array->Add(doc_.NewReference(layer));
    Attach(layer);
  }

  RebuildList();
  Select(LayerCount());
}

// Only layers we can decode and write back in full are loaded: no filter or one Flate filter.
bool TPDFLayers::Loadable(const TPDFStream* stream) {
  TPDFObject* filter = stream->Dict()->GetValue("Filter", true);
  if (filter == nullptr) return true;
  if (TPDFName* name = filter->AsName()) return name->Value == "FlateDecode";
  if (TPDFArray* list = filter->AsArray()) {
    if (list->Count() == 0) return true;
    TPDFObject* only = list->Count() == 1 ? list->GetResolved(0) : nullptr;
    return only && only->AsName() && only->AsName()->Value == "FlateDecode";
  }
  return false;
}

// For a number out of range or an unloadable stream, editable_ stays false and the painter stays
// empty, so the constructor's copy-back writes nothing.
void TPDFLayers::Select(int number) {
  selected_ = number;
  editable_ = false;
  painter_.Reset();
  TPDFStream* stream = LayerStream(number);
  if (stream == nullptr || !Loadable(stream)) return;
  painter_.Load(stream->Dict()->GetValue("Filter") == nullptr ? stream->Raw() : stream->Decoded());
  editable_ = true;
}

// A selected_ of 0 or out of range yields no stream, and nothing is stored.
void TPDFLayers::Store(const std::string& content) {
  if (TPDFStream* stream = OwnStream(selected_)) stream->SetContent(content, false);
}

int TPDFLayers::NewLayer() {
  TPDFArray* contents = ContentsArray();
  if (contents == nullptr) return 0;
  TPDFStream* stream = NewEngineStream("");
  contents->Add(doc_.NewReference(stream));
  Attach(stream);
  layers_.push_back(stream);
  Select(LayerCount());
  return LayerCount();
}

// An out-of-range number is clamped and still selected, but the call reports 0; with 3 layers,
// asking for 5 selects 3 and returns 0.
int TPDFLayers::SelectLayer(int number) {
  if (LayerCount() == 0) return 0;
  const int clamped = std::clamp(number, 1, LayerCount());
  Select(clamped);
  return clamped == number ? 1 : 0;
}

int TPDFLayers::MoveLayer(int from, int to) {
  TPDFArray* contents = ContentsArray();
  if (contents == nullptr || from < 1 || to < 1 || from > LayerCount() || to > LayerCount()) return 0;
  // When the counts differ, some Contents item is not a stream and layer numbers would not map to
  // array positions.
  if (LayerCount() != contents->Count()) return 0;
  contents->Move(from - 1, to - 1);
  PreparePage(page_);
  return 1;
}

// The content is read before OwnStream because a copy starts empty. All state is marked pending
// because the closing Q restores the graphics state, so the next drawing must write its state
// again.
int TPDFLayers::EncapsulateLayer() {
  TPDFStream* stream = LayerStream(selected_);
  if (stream == nullptr) return 1;
  std::string content = "q " + stream->Decoded() + " Q ";
  stream = OwnStream(selected_);
  stream->SetContent(content, false);
  painter_.Load(content);
  editable_ = true;
  painter_.MarkAllPending();
  return 1;
}

// Every isolated page draws the same "q " and " Q" objects. Selecting the last layer picks the "
// Q" stream, and drawing into it goes through OwnStream, which copies it whenever another page
// draws it as well.
int TPDFLayers::IsolatePageContent() {
  TPDFArray* contents = ContentsArray();
  if (contents == nullptr) return 0;
  TPDFStream* open = CommonStream("q ");
  TPDFStream* close = CommonStream(" Q");
  contents->Insert(0, doc_.NewReference(open));
  contents->Add(doc_.NewReference(close));
  Attach(open);
  Attach(close);
  RebuildList();
  Select(LayerCount());
  return 1;
}

}  // namespace veltrane::pdf
