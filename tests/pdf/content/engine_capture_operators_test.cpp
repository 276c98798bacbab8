/*
 * Checks the exact content-stream text written for a captured page, both for a plain scaled
 * placement and for a rotated one made of a turn followed by a scale.
 */
#include "pdf/content/engine_capture_operators.h"

#include <gtest/gtest.h>

namespace veltrane::pdf {
namespace {

TEST(CapturedPageOperators, HalfSizeLetterPage) {
  const CapturedBox box = CapturedBoxFor(0, 0, 0, 612, 792);
  EXPECT_EQ(CapturedPageOperators({CapturedPlacement(box, 0, 792, 306, 396)}, "QQAPXO0123abcd", 4),
            "q\n5 0 0 5 0 396 cm\n0.1 0 0 0.1 0 0 cm\n/QQAPXO0123abcd Do\nQ\n");
}

TEST(CapturedPageOperators, RotatedDrawHasTheTurnBeforeTheScale) {
  const CapturedBox box = CapturedBoxFor(0, 0, 0, 100, 100);
  const RotatedPlacement r = CapturedRotatedPlacement(box, 10, 20, 50, 50, 90);
  // The turn's cm comes before the scale's, and both sit inside one q/Q pair around the Do.
  EXPECT_EQ(CapturedPageOperators({r.rotation, r.scale}, "X", 4),
            "q\n0 1 -1 0 10 20 cm\n5 0 0 5 0 0 cm\n0.1 0 0 0.1 0 0 cm\n/X Do\nQ\n");
}

}  // namespace
}  // namespace veltrane::pdf
