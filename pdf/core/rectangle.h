// TPDFRectangle: a view over a four-number array (a page box) that always reads lower-left and
// upper-right, whatever order the corners are stored in. The array itself is not changed.
#pragma once

#include "pdf/core/object.h"

namespace veltrane::pdf {

class TPDFRectangle {
 public:
  explicit TPDFRectangle(TPDFArray* array);
  bool Valid() const { return valid_; }
  double Left() const { return left_; }
  double Bottom() const { return bottom_; }
  double Right() const { return right_; }
  double Top() const { return top_; }
  double Width() const { return right_ - left_; }
  double Height() const { return top_ - bottom_; }
  // 0 left, 1 top, 2 width, 3 height, 4 right, 5 bottom, anything else 0.
  double Part(int selector) const;

 private:
  bool valid_ = false;
  double left_ = 0, bottom_ = 0, right_ = 0, top_ = 0;
};

}  // namespace veltrane::pdf
