#pragma once
// The enumerations of the watermark list, stored in the list file as their ordinal numbers.

namespace veltrane::watermark {

// First letter: left, middle, right column; second: top, middle, bottom row.
enum TwmPosition { WM_LT, WM_LM, WM_LB, WM_MT, WM_MM, WM_MB, WM_RT, WM_RM, WM_RB };
enum Twmlayout { wm_fit, wm_strech, wm_origin };
enum TWmUnit { wmu_inch, wmu_milli, wmu_point };
enum TlinkPageMethod { lp_none, lp_next, lp_pre, lp_last };
enum TDateMethod { dm_syslong, dm_sysshort, dm_custom };
enum TTimeMethod { tm_systime, tm_custom };
enum TDashStyle { ds_line, ds_dd, ds_md, ds_ld };
enum TshapeType { st_line, st_box, st_circle };

// TWaterMark::Kind values (2 is not used).
enum WatermarkKind { kTextKind = 0, kImageKind = 1, kShapeKind = 3, kPdfKind = 4, kLiveKind = 5 };

// Font-style set bits as the list file stores them.
enum FontStyleBits { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

}  // namespace veltrane::watermark
