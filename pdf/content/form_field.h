#pragma once
// TPDFField: one field of a document's form, over its field dictionary (for the field kinds the
// engine makes, also its widget annotation). Inheritable entries (FT, Ff, DA, V) are looked up
// through /Parent entries; a chain that loops or runs deeper than kMaxFieldDepth ends there.

#include <string>
#include <string_view>

#include "pdf/core/structure.h"

namespace veltrane::pdf {

enum FieldKind { kFieldNone = 0, kFieldText = 1, kFieldPushButton = 2, kFieldCheckBox = 3, kFieldRadio = 4,
                 kFieldChoice = 5, kFieldSignature = 6 };

inline constexpr int kMaxFieldDepth = 64;

// The value of `key` on the field or on its nearest ancestor that has it; nullptr when none.
TPDFObject* InheritedFieldValue(TPDFDictionary* field, std::string_view key);

class TPDFField {
 public:
  explicit TPDFField(TPDFDictionary* dict);

  TPDFDictionary* Dict() const { return dict_; }
  // The T entry's bytes (a PDF text string).
  std::string Title() const { return dict_->GetText("T"); }
  // 1 text, 2 push button, 3 check box, 4 radio button, 5 choice, 6 signature, 0 none of these;
  // read once.
  int Kind();

  // The widget rectangle in points: left and upper edge, width and height.
  double Left() const { return left_; }
  double Top() const { return top_; }
  double Width() const { return width_; }
  double Height() const { return height_; }
  void SetRect(double left, double top, double width, double height);

  int Page = 0;          // page number, 0 when not known
  bool Changed = false;  // its appearance waits to be rebuilt

 private:
  TPDFDictionary* dict_;
  int kind_ = -1;
  double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

}  // namespace veltrane::pdf
