#pragma once
// TPDFEngine: the one object through which post-processing and watermark code edits PDF files.
//
//   TPDFEngine engine;                       // one new one-page document, selected
//   if (engine.LoadFromFile("in.pdf")) {     // a second document, now selected
//     engine.SetMeasurementUnits(1);         // millimetres
//     engine.SetOrigin(1);                   // top-left corner
//     int chapter = engine.NewStaticOutline(0, "Chapter");
//     engine.SetOutlineDestination(chapter, 3, 0);
//     engine.SaveToFile("out.pdf");
//   }
//
// Conventions: methods that act return 1 on success and 0 on failure; methods that create
// something return its ID (0 on failure). IDs are validated on every call: an ID that was never
// handed out, that names another kind of object or that belongs to a document other than the
// selected one gives 0 and changes nothing. Coordinates and lengths are in the selected
// document's units and relative to its origin corner. Strings are bytes in the system code page
// (Windows-1252) unless the name says UTF-8; wide strings are UTF-16.
//
// The class is a thin coordinator; its methods live in topic files engine_*.cpp. Each topic owns
// one marked section below.

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/content/engine_draw_state.h"
#include "pdf/content/engine_state.h"
#include "pdf/content/form.h"
#include "pdf/core/document_merge.h"
#include "pdf/core/merge_file_list.h"
#include "pdf/core/page_capture.h"
#include "pdf/content/layers.h"

namespace veltrane::pdf {

class TPDFEngine {
 public:
  TPDFEngine();
  ~TPDFEngine();
  TPDFEngine(const TPDFEngine&) = delete;
  TPDFEngine& operator=(const TPDFEngine&) = delete;

  // ---- Documents and selection (engine.cpp, engine_io.cpp) ----
  int SelectDocument(int documentId);
  int SelectedDocument() const;
  int RemoveDocument(int documentId);
  int DocumentCount() const { return static_cast<int>(documents_.size()); }
  int LoadFromFile(const std::string& fileName);
  int LoadFromStream(std::istream& in);
  int SaveToFile(const std::string& fileName);
  // Later saves of the selected document pack objects into object streams (smaller files).
  void SetCompactSave(bool compact) { Doc().Compact = compact; }
  int CheckObjects();
  int LastErrorCode() const { return lastError_; }
  // The selected document: why it must not be changed ("" when it may), what of its file could
  // not be read, and why its last load or save failed.
  std::string CannotChangeReason() { return Doc().CannotChangeReason(); }
  const std::vector<std::string>& ReadWarnings() { return Doc().Warnings(); }
  std::size_t SuppressedReadWarnings() { return Doc().SuppressedWarnings(); }
  const std::string& DocumentErrorText() { return Doc().LastErrorText(); }
  // Why the last LoadFromFile/LoadFromStream or file merge failed, in words ("" after success).
  const std::string& LastErrorText() const { return lastErrorText_; }

  // Named file lists for merging whole files; the merge itself belongs to the merge section.
  int AddToFileList(const std::string& list, const std::string& fileName);
  int ClearFileList(const std::string& list);

  // ---- Pages, units and origin (engine_pages.cpp) ----
  int PageCount();
  int SelectPage(int page);
  int SelectedPage();
  double PageWidth();
  double PageHeight();
  int PageRotation();
  double GetPageBox(int boxType, int dimension);
  int SetPageDimensions(double width, double height);
  int NewPages(int count);
  int NewPages2(int count, double width, double height);
  void IndexPages();
  int SetMeasurementUnits(int units);
  int SetOrigin(int origin);
  int GetOrigin() const;

  // ---- Outlines, links, actions, viewer settings (engine_outlines.cpp, engine_actions.cpp) ----
  int GetFirstOutline();
  int GetNextOutline(int outlineId);
  int RemoveOutline(int outlineId);
  int NewStaticOutline(int parentId, const std::string& title);
  // The same with a UTF-8 title (characters outside Windows-1252 survive).
  int NewStaticOutlineUtf8(int parentId, std::string_view title);
  int SetOutlineDestination(int outlineId, int page, double top);
  int SetOutlineDestinationZoom(int outlineId, int page, double top, int zoom);
  // The item's title as UTF-8 and its target page (0 when it has none we can resolve).
  std::string GetOutlineTitleUtf8(int outlineId);
  int GetOutlineDestinationPage(int outlineId);
  int GetFirstChildOutline(int outlineId);

  int AddLinkToPage(double left, double top, double width, double height, int page,
                    double position, int options);
  int AddLinkToWeb(double left, double top, double width, double height, const std::string& link,
                   int options);
  int AddLinkToFile(double left, double top, double width, double height,
                    const std::string& fileName, int page, double position, int newWindow,
                    int options);

  int SetOpenActionDestination(int page, int zoom);
  int SetOpenActionJavaScript(const std::string& script);
  std::string GetOpenActionJavaScript();
  int SetPageMode(int mode);
  int SetViewerPreferences(int option, int value);

  // ---- Document information (engine_info.cpp) ----
  int SetInformation(int index, const std::string& text);
  std::string GetInformation(int index);
  // Index 1..8 as UTF-8, without passing UTF-16 values through the 8-bit code page.
  std::string GetInformationUtf8(int index);
  // Index 1..6 from UTF-8, stored as a PDF text string (PDFDocEncoding, else UTF-16).
  int SetInformationUtf8(int index, std::string_view text);
  int SetCustomInformation(const std::string& key, const std::string& value);
  std::string GetCustomInformation(const std::string& key);
  static std::string ToPDFUnicode(std::u16string_view text);

  // ---- Encryption (crypto: engine_security.cpp) ----
  // 0 not encrypted, 1 standard handler we read (RC4, AES-128, AES-256), 2 encrypted otherwise.
  int Encrypted();
  // Key length in bits, 0 when not encrypted.
  int EncryptionStrength();
  // 3 not encrypted, 4 unsupported, 0 wrong password, 1 user, 2 owner, 5 both; 1, 2 and 5
  // accept the password.
  int SetPassword(const std::string& password);
  // Removes the encryption once a password is accepted; re-selects the selected page.
  int Unencrypt();
  // The permission value for Encrypt: a flag counts when it is 1; bits 16-23 are a check byte.
  int Permissions(int print, int copy, int change, int annotate, int fillForms, int copyAccess,
                  int assemble, int printHighQuality);
  // Strength 0 RC4 40-bit, 1 RC4 128-bit, 2 AES-128, 3 AES-256. Errors: 103 already
  // encrypted, 101 bad strength,
  // 102 permission value not made by Permissions, 104 setting up failed.
  int Encrypt(const std::string& ownerPassword, const std::string& userPassword, int strength,
              int permissions);
  // The encryption and its file key as text; empty unless the key is known. Whoever has the
  // text can read documents encrypted with it.
  std::string GetEncryptionFingerprint();
  int EncryptWithFingerprint(const std::string& fingerprint);

  // ---- Drawing, layers, fonts, images (drawing: engine_draw*.cpp, engine_fonts*.cpp) ----
  // Texts: the plain methods take Windows-1252 bytes, the *Utf8 ones UTF-8. Characters the
  // selected font cannot show are left out of what is drawn and measured.
  int NewLayer();
  int SelectLayer(int layer);
  int MoveLayer(int from, int to);
  int EncapsulateLayer();
  int IsolatePageContent();
  int SetLineColor(double red, double green, double blue);
  int SetFillColor(double red, double green, double blue);
  int SetTextColor(double red, double green, double blue);
  int SetLineWidth(double width);
  int SetLineDash(double dashOn, double dashOff);
  int SetTransparency(int transparency);
  int DrawLine(double x1, double y1, double x2, double y2);
  int DrawBox(double left, double top, double width, double height, int options);
  int DrawRoundedBox(double left, double top, double width, double height, double radius, int options);
  int DrawEllipse(double centerX, double centerY, double width, double height, int options);
  int DrawRotatedText(double x, double y, double angle, const std::string& text);
  int DrawRotatedTextUtf8(double x, double y, double angle, std::string_view text);
  int SetTextSize(double size);
  double GetTextSize();
  int SetTextHighlight(int mode);
  int SetTextHighlightColor(double red, double green, double blue);
  int AddStandardFont(int standardFont);
  int AddTrueTypeFont(const std::string& fontName, int embed);
  int AddSubsettedFont(const std::string& fontName, int charset, std::u16string_view characters);
  int AddSubsettedFontUtf8(const std::string& fontName, int charset, std::string_view characters);
  int SelectFont(int fontId);
  double GetTextWidth(const std::string& text);
  double GetTextWidthUtf8(std::string_view text);
  double GetTextHeight();
  // 0 none, 1 draw with kerning pairs, 2 do not even load them from TrueType files.
  int SetKerningMode(int mode);
  // The selected layer's writer, for drawers of images and captured pages (nullptr without a page).
  TPDFPainter* ActivePainter();
  // Enters an indirect object in the selected page's resources ("Font", "XObject", "ExtGState").
  void RegisterPageResource(std::string_view category, std::string_view name, const TPDFObject* object);
  // A fresh resource name with the prefix ("QQAPF", "VEREIm", "QQAPXO", "QQAPGS").
  std::string NewResourceName(std::string_view prefix);

 private:
  DrawingState& Drawing();
  TPDFLayers& Layers();  // the selected page's layers, set up on first use after a page change
  TPDFFont* CurrentFont();  // the selected font; Helvetica first when the document has none
  int AddFont(std::unique_ptr<TPDFFont> font);
  std::unordered_map<int, std::unique_ptr<DrawingState>> drawing_;  // by document ID
  int kerningMode_ = 0;

 public:

  // ---- Form fields (engine_forms.cpp) ----
  // Fields are addressed by their 1-based index in the selected document's form. Kinds: 1 text,
  // 2 push button, 3 check box, 4 radio group, 5 choice, 6 signature. Setters return 0 and change
  // nothing for an unknown index or a value out of range; the field's appearance is rebuilt once,
  // when the document is saved.
  int NewFormField(const std::string& title, int kind);
  int FormFieldCount();
  // 1 when the full name of some field of the form begins with `prefix`.
  int FormFieldNameTaken(std::string_view prefix);
  int SetFormFieldBounds(int index, double left, double top, double width, double height);
  int SetFormFieldAlignment(int index, int alignment);
  int SetFormFieldColor(int index, double red, double green, double blue);
  int SetFormFieldBackgroundColor(int index, double red, double green, double blue);
  int SetFormFieldBorderColor(int index, double red, double green, double blue);
  // Style 0 solid, 1 dashed, 2 beveled, 3 inset, 4 underline (anything else: solid).
  int SetFormFieldBorderStyle(int index, int style, double width, double dashOn, double dashOff);
  int SetFormFieldTextSize(int index, double size);
  int SetFormFieldStandardFont(int index, int standardFont);
  int SetFormFieldRotation(int index, int angle);
  int SetFormFieldReadOnly(int index, int flag);

 private:
  TPDFForm* Form();  // the selected document's form, nullptr when it has none
  TPDFField* FormField(int index);
  int SetFormFieldMKColor(int index, const char* key, double red, double green, double blue);
  // Writes the appearance of every field changed since (before saving or merging).
  void RefreshFormAppearances(int documentId);
  std::unordered_map<int, std::unique_ptr<TPDFForm>> forms_;  // by document ID

 public:

  // ---- Images (engine_images.cpp) ----
  // Reads a picture file (JPEG, PNG, GIF, BMP; TIFF page `index`, 1-based and clamped) into a
  // new image of the selected document, written once, and selects it. 0 when it cannot be
  // read; LastImageError() then says why (an unknown format, a metafile, damage, a size limit).
  int AddImageFromStream(std::istream& in, int index);
  int AddImageFromBytes(std::string_view bytes, int index);
  // A plain grey image of the image's alpha channel (selected), for SetImageMaskFromImage; 0
  // when the picture had none.
  int AddImageAlpha(int imageId);
  const std::string& LastImageError() const { return lastImageError_; }
  int SelectImage(int imageId);
  int ImageWidth();
  int ImageHeight();
  // 0 or 1: whether images added afterwards to the selected document store their samples
  // Flate-compressed.
  int CompressImages(int flag);
  // Colour-key mask: pixels whose red, green and blue (0..1) lie in the ranges are not painted.
  int SetImageMask(double red1, double green1, double blue1, double red2, double green2, double blue2);
  // Another image of the document as the selected image's stencil mask or soft mask.
  int SetImageMaskFromImage(int maskImageId);
  // The selected image in the rectangle, rotated by `angle` degrees about its lower-left corner.
  int DrawRotatedImage(double left, double bottom, double width, double height, double angle);

 private:
  TPDFImage* SelectedImage();
  TPDFImage* FindImage(int imageId);
  int KeepImage(std::unique_ptr<TPDFImage> image);
  std::string lastImageError_;

 public:

  // ---- Capture, merge (merge: engine_capture*.cpp, engine_merge*.cpp) ----
  // Merging files and documents (engine_merge.cpp). Last error codes 401-410 as in MergeFiles.
  int MergeFileList(const std::string& list, const std::string& outputFile);
  // Later file-list merges save with object streams (smaller files).
  void SetCompactMerge(bool compact) { compactMerge_ = compact; }
  int MergeFiles(const std::string& first, const std::string& second, const std::string& outputFile);
  int MergeDocument(int documentId, int options);
  // MergeDocument for pages brought in only to be captured and drawn: the other document's form
  // fields and name trees (JavaScript included) stay behind and the selected document keeps its
  // Producer. The other document is removed on success.
  int AppendPagesToDraw(int documentId);
  // Receives the overall percentage of a file-list merge.
  void SetMergeProgress(std::function<void(int percent)> progress) { mergeProgress_ = std::move(progress); }
  // Folder for the merge's scratch files; the user's private temporary folder when empty.
  void SetTempFolder(std::string folder) { tempFolder_ = std::move(folder); }

  // Deleting and capturing pages (engine_capture.cpp).
  int DeletePages(int firstPage, int count);
  int HidePage();
  int CapturePage(int page) { return CapturePageEx(page, 0); }
  int CapturePageEx(int page, int options);
  // CapturePageEx (1, options) `count` times over, in one walk of the page tree: the IDs in page
  // order, 0 for a page that gave no form. At least one page must stay (empty result otherwise).
  std::vector<int> CaptureLeadingPages(int count, int options);
  int DrawCapturedPage(int capturedId, double left, double top, double width, double height);
  int DrawRotatedCapturedPage(int capturedId, double left, double bottom, double width, double height,
                              double angle);
  // Width and height in points of a captured page (0 for an unknown ID).
  double CapturedPageWidth(int capturedId) const;
  double CapturedPageHeight(int capturedId) const;

 private:
  int MergeDocumentParts(int documentId, int options, const MergeParts& parts);
  const TPDFCapturedPage* FindCaptured(int capturedId) const;
  int DrawCapturedOperators(const TPDFCapturedPage& captured, const std::string& operators);
  std::string NextCapturedPageName();
  int KeepCaptured(std::unique_ptr<TPDFCapturedPage> captured);
  std::unordered_map<int, std::vector<std::unique_ptr<TPDFCapturedPage>>> capturedPages_;  // by document
  int captureCounter_ = 0;
  std::function<void(int)> mergeProgress_;
  bool compactMerge_ = false;
  std::string tempFolder_;

 public:

 private:
  // Shared by every topic file.
  DocumentSlot& Selected() { return *selected_; }
  TPDFDocument& Doc() { return *selected_->document; }
  DocumentSlot* FindDocument(int documentId);
  int IssueId(EngineObjectKind kind, const void* object);
  // The object behind an ID of that kind in the selected document, or nullptr.
  const IdEntry* LookupId(int id, EngineObjectKind kind) const;
  void ForgetId(int id);
  void ForgetIdsOf(const DocumentSlot& slot);
  DocumentSlot& AddDocument(std::unique_ptr<TPDFDocument> document);
  int LoadWith(const std::function<bool(TPDFDocument&)>& load);

  // Coordinates (engine_pages.cpp): caller units and origin to PDF points and back.
  double ToPointsX(double x);
  double ToPointsY(double y);
  double ToPointsLength(double v) const { return v / selected_->unitFactor; }
  double ToUnits(double points) const { return points * selected_->unitFactor; }

  // Outline, link and information helpers (engine_outlines.cpp, engine_actions.cpp,
  // engine_info.cpp).
  TPDFIndRef* RefTo(TPDFObject* indirect);
  TPDFDictionary* OutlineRoot(bool create);
  int OutlineIdOf(TPDFDictionary* item);
  TPDFDictionary* OutlineItem(int outlineId);
  int NewOutlineItem(int parentId, const std::string& pdfTitle);
  // [page /XYZ 0 top zoom/100], [page /Fit] or [page /FitH top]; nullptr for a missing page.
  TPDFArray* Destination(int page, double topPoints, int zoom);
  TPDFDictionary* NewAction(const char* subtype);
  int PageNumberOf(std::int32_t number, std::int32_t generation);
  void AddLinkAnnotation(double left, double top, double width, double height,
                         TPDFDictionary* action, int options);
  // System code page text to its stored form and back (UTF-16 with byte order mark passes).
  static std::string ToStoredText(const std::string& text);
  static std::string FromStoredText(const std::string& stored);
  int StoreInfoEntry(const std::string& key, const std::string& text);

  std::vector<std::unique_ptr<DocumentSlot>> documents_;
  std::unordered_map<int, DocumentSlot*> documentsById_;
  DocumentSlot* selected_ = nullptr;
  std::unordered_map<int, IdEntry> ids_;
  int nextId_ = 1;
  int lastError_ = 0;
  std::string lastErrorText_;
  MergeFileLists fileLists_;
};

}  // namespace veltrane::pdf
