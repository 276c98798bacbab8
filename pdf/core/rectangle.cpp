/*
 * Reads a four-number array into a normalised box; any failure leaves the rectangle invalid with
 * every side 0.
 */
#include "pdf/core/rectangle.h"

#include <utility>

namespace veltrane::pdf {

TPDFRectangle::TPDFRectangle(TPDFArray* array) {
  if (array == nullptr || array->Count() != 4) return;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    TPDFObject* item = array->GetResolved(i);
    if (item == nullptr || item->AsNumeric() == nullptr) return;
    v[i] = item->AsNumeric()->Value;
  }
  left_ = v[0];
  bottom_ = v[1];
  right_ = v[2];
  top_ = v[3];
  // E.g. [100 200 0 0] becomes left 0, bottom 0, right 100, top 200.
  if (right_ < left_) std::swap(left_, right_);
  if (top_ < bottom_) std::swap(bottom_, top_);
  valid_ = true;
}

double TPDFRectangle::Part(int selector) const {
  switch (selector) {
    case 0: return Left();
    case 1: return Top();
    case 2: return Width();
    case 3: return Height();
    case 4: return Right();
    case 5: return Bottom();
    default: return 0;
  }
}

}  // namespace veltrane::pdf
