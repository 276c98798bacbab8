// TPDFEngine: link annotations, the open action, page mode and viewer preferences.
#include "pdf/content/engine.h"
#include "pdf/content/pdf_text.h"

namespace veltrane::pdf {
namespace {

// Indexed by page mode number 0 to 3; used for /PageMode and for the non-full-screen mode of
// viewer preference 7.
constexpr const char* kPageModes[] = {"UseNone", "UseOutlines", "UseThumbs", "FullScreen"};
// Viewer preference options 1 to 6 map to these entries in this order, so option 1 is HideToolbar
// and option 6 is DisplayDocTitle.
constexpr const char* kBooleanPreferences[] = {"HideToolbar", "HideMenubar", "HideWindowUI",
                                               "FitWindow",   "CenterWindow", "DisplayDocTitle"};

// The open action as its two kinds: what it shows (a GoTo or other action, or a bare destination)
// and the script it runs. A document can carry both, one as the other's /Next.
struct OpenActionParts {
  TPDFObject* show = nullptr;
  TPDFDictionary* script = nullptr;
};

// A null action is not a script, so callers can pass an absent or non-dictionary /Next straight
// in.
bool IsScript(TPDFDictionary* action) { return action != nullptr && action->GetText("S") == "JavaScript"; }

// Reads /OpenAction and at most one /Next. If the head is a script, a non-script /Next is the show
// part. Otherwise the head itself (a GoTo dictionary or a bare destination array) is the show
// part, and a script /Next becomes the script. An absent or null entry leaves both parts empty.
OpenActionParts SplitOpenAction(TPDFDictionary* catalog) {
  OpenActionParts parts;
  TPDFObject* head = catalog->GetValue("OpenAction", true);
  if (head == nullptr || head->IsNull()) return parts;
  TPDFDictionary* action = head->AsDictionary();
  // Only a dictionary head can carry /Next; a destination array leaves next null.
  TPDFObject* next = action != nullptr ? action->GetValue("Next", true) : nullptr;
  TPDFDictionary* next_action = next != nullptr ? next->AsDictionary() : nullptr;
  if (IsScript(action)) {
    parts.script = action;
    // A script followed by another script gives no show part.
    if (next_action != nullptr && !IsScript(next_action)) parts.show = next_action;
  } else {
    parts.show = head;
    if (IsScript(next_action)) parts.script = next_action;
  }
  return parts;
}

}  // namespace

// Builds a /Link annotation and appends an indirect reference to it to the selected page's
// /Annots; without a selected page nothing is made.
void TPDFEngine::AddLinkAnnotation(double left, double top, double width, double height,
                                   TPDFDictionary* action, int options) {
  TPDFStructure& pool = Doc().Pool();
  TPDFDictionary* page = Doc().PageTree().SelectedPage();
  if (!page) return;
  // The rect runs from the top-left corner to the bottom-right one in points. For example, a top
  // of 700 pt and a height of 20 pt give a lower edge at 680.
  const double x = ToPointsX(left);
  const double y = ToPointsY(top);
  TPDFDictionary* annot = pool.NewDictionary();
  annot->SetValue("Type", pool.NewName("Annot"));
  annot->SetValue("Subtype", pool.NewName("Link"));
  annot->SetValue("Rect", pool.NewNumberArray({x, y, x + ToPointsLength(width),
                                               y - ToPointsLength(height)}));
  // Only bit 0 of options is read: 1 gives a border one unit wide, 0 none; the two zeros are the
  // corner radii.
  annot->SetValue("Border", pool.NewNumberArray({0, 0, static_cast<double>(options & 1)}));
  annot->SetValue("A", action);
  // Looked up resolved, so an /Annots held through a reference is extended where it lives. A
  // missing or non-array entry is replaced by a new direct array.
  TPDFObject* annots = page->GetValue("Annots", true);
  TPDFArray* array = annots ? annots->AsArray() : nullptr;
  if (!array) {
    array = pool.NewArray();
    page->SetValue("Annots", array);
  }
  array->Add(Doc().NewReference(annot));
}

// Callers add the entries that belong to the subtype, such as /D, /URI or /F.
TPDFDictionary* TPDFEngine::NewAction(const char* subtype) {
  TPDFStructure& pool = Doc().Pool();
  TPDFDictionary* action = pool.NewDictionary();
  action->SetValue("Type", pool.NewName("Action"));
  action->SetValue("S", pool.NewName(subtype));
  return action;
}

int TPDFEngine::AddLinkToPage(double left, double top, double width, double height, int page,
                              double position, int options) {
  // Zoom 0 is passed, and the y position is converted to points first.
  TPDFArray* dest = Destination(page, ToPointsY(position), 0);
  if (!dest) return 1;  // no such page: nothing to link to
  TPDFDictionary* action = NewAction("GoTo");
  action->SetValue("D", dest);
  AddLinkAnnotation(left, top, width, height, action, options);
  // Both outcomes return 1, so callers can't tell a missing page from a made link.
  return 1;
}

int TPDFEngine::AddLinkToWeb(double left, double top, double width, double height,
                             const std::string& link, int options) {
  TPDFDictionary* action = NewAction("URI");
  action->SetValue("URI", Doc().Pool().NewString(link));
  AddLinkAnnotation(left, top, width, height, action, options);
  return 1;
}

int TPDFEngine::AddLinkToFile(double left, double top, double width, double height,
                              const std::string& fileName, int page, double position,
                              int newWindow, int options) {
  // Only the lower bound is checked, since the page lies in another file.
  if (page < 1) return 0;
  TPDFStructure& pool = Doc().Pool();
  TPDFDictionary* action = NewAction("GoToR");
  action->SetValue("F", pool.NewString(fileName));
  action->SetValue("NewWindow", pool.NewBoolean(newWindow == 1));
  // Remote pages are numbered from zero here: page 3 becomes 2, followed by /XYZ with left 0, the
  // converted top and zoom 0.
  action->SetValue("D", pool.NewObjectArray({pool.NewNumeric(page - 1), pool.NewName("XYZ"),
                                             pool.NewNumeric(0), pool.NewNumeric(ToPointsY(position)),
                                             pool.NewNumeric(0)},
                                            4));
  AddLinkAnnotation(left, top, width, height, action, options);
  return 1;
}

int TPDFEngine::SetOpenActionDestination(int page, int zoom) {
  // Zoom is accepted from -2 to 1600, and the page must exist in this document.
  if (zoom < -2 || zoom > 1600 || page < 1 || page > PageCount()) return 0;
  // Selecting first makes PageHeight below the target page's height, so the view opens at that
  // page's top edge.
  SelectPage(page);
  TPDFArray* dest = Destination(page, Doc().PageTree().PageHeight(), zoom);
  if (!dest) return 0;
  TPDFDictionary* action = NewAction("GoTo");
  action->SetValue("D", dest);
  // A script already run on opening (a dynamic watermark's) keeps running after the jump.
  if (TPDFDictionary* script = SplitOpenAction(Doc().Catalog()).script) {
    // The script's old /Next is cut so the chain is just GoTo then script; any show action that
    // followed the script is dropped.
    script->Delete("Next");
    action->SetValue("Next", script);
  }
  // Replaces the whole entry; of the old open action only its script part survives.
  Doc().Catalog()->SetValue("OpenAction", action);
  return 1;
}

// Any earlier script is replaced, while the earlier show part is kept as this action's /Next.
int TPDFEngine::SetOpenActionJavaScript(const std::string& script) {
  TPDFDictionary* action = NewAction("JavaScript");
  action->SetValue("JS", Doc().Pool().NewString(ToStoredText(script)));
  // The page the document opens at stays: the jump follows the script.
  if (TPDFObject* show = SplitOpenAction(Doc().Catalog()).show) {
    TPDFDictionary* jump = show->AsDictionary();
    // A bare destination array is wrapped in a GoTo action so it can stand in /Next.
    if (jump == nullptr) {
      jump = NewAction("GoTo");
      jump->SetValue("D", show);
    }
    // Clearing the jump's /Next drops the old script that followed it, so only the new script
    // runs.
    jump->Delete("Next");
    action->SetValue("Next", jump);
  }
  Doc().Catalog()->SetValue("OpenAction", action);
  return 1;
}

std::string TPDFEngine::GetOpenActionJavaScript() {
  TPDFDictionary* action = SplitOpenAction(Doc().Catalog()).script;
  // /JS may be a string or a stream; anything else, or no script at all, yields an empty string.
  TPDFObject* js = action ? action->GetValue("JS", true) : nullptr;
  if (!js) return "";
  if (TPDFString* text = js->AsString()) return FromStoredText(text->Value);
  if (TPDFStream* stream = js->AsStream()) return FromStoredText(stream->Decoded());
  return "";
}

int TPDFEngine::SetPageMode(int mode) {
  // Out-of-range modes fall back to 0 (UseNone) instead of failing, and the call still reports
  // success.
  if (mode < 0 || mode > 3) mode = 0;
  Doc().Catalog()->SetValue("PageMode", Doc().Pool().NewName(kPageModes[mode]));
  return 1;
}

int TPDFEngine::SetViewerPreferences(int option, int value) {
  // Options 1 to 6 take 0 or 1. Option 7 takes 0 to 2, which picks UseNone, UseOutlines or
  // UseThumbs, so FullScreen can't be chosen there.
  if (option < 1 || option > 7) return 0;
  if (value < 0 || value > (option == 7 ? 2 : 1)) return 0;
  TPDFStructure& pool = Doc().Pool();
  TPDFDictionary* catalog = Doc().Catalog();
  // Preferences held through a reference are edited where they live, so entries we do not
  // set (reading direction, print scaling) survive.
  TPDFDictionary* prefs = catalog->GetDictionary("ViewerPreferences");
  // A missing entry gets a new direct dictionary in the catalog.
  if (!prefs) {
    prefs = pool.NewDictionary();
    catalog->SetValue("ViewerPreferences", prefs);
  }
  if (option == 7) prefs->SetValue("NonFullScreenPageMode", pool.NewName(kPageModes[value]));
  else prefs->SetValue(kBooleanPreferences[option - 1], pool.NewBoolean(value == 1));
  return 1;
}

}  // namespace veltrane::pdf
