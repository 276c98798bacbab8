// The list file: its exact form, reading it back, and what a damaged or hostile file does.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>
#include <fstream>

#include "tests/support/saved_pdf.h"
#include "watermark/image_watermark.h"
#include "watermark/live_watermark.h"
#include "watermark/pdf_watermark.h"
#include "watermark/shape_watermark.h"
#include "watermark/text_watermark.h"
#include "watermark/watermark_list.h"

namespace veltrane::watermark {
namespace {

// Names of the node's children in document order.
std::vector<std::string> ChildNames(const pugi::xml_node& node) {
  std::vector<std::string> names;
  for (const auto& c : node.children()) names.push_back(c.name());
  return names;
}

TEST(WatermarkList, WritesEveryKindInItsDeclaredFormAndReadsItBackEqual) {
  TWatermarkList list;
  for (int kind : {kTextKind, kImageKind, kShapeKind, kPdfKind, kLiveKind})
    list.Add(std::make_shared<TWaterMark>("mark " + std::to_string(kind), kind));
  auto& text = *list[0].As<TextWatermark>();
  text.Text = "  DRAFT & <%PageNumber%>\nline two";
  text.marLeft = 0.5;
  text.marTop = 72;
  text.shadowdistance = -2.25;
  text.fontstyle = fsBold | fsUnderline;
  text.Position = WM_RB;
  text.Rotation = -45;
  list[2].As<ShapeWatermark>()->ArcRadius = 1e-9;  // would need an exponent
  list[4].As<TliveWatermark>()->LiveFontColor = -1;

  testing::TempFolder folder;
  const std::string path = folder.File("Default.wm");
  ASSERT_TRUE(list.SaveToFile(path));

  // An independent parser sees the declared element names, order and number forms.
  pugi::xml_document doc;
  // With parse_ws_pcdata_single, a value made only of whitespace is kept as text, while whitespace
  // between elements makes no nodes, so ChildNames sees elements only.
  ASSERT_TRUE(doc.load_file(path.c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single));
  const auto root = doc.child("WaterMarks");
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"WatermarkVersion", "TextWM", "IamgeWM", "ShapeWM",
                                                        "PDFWM", "DynamicWM"}));
  EXPECT_STREQ(root.child_value("WatermarkVersion"), "1.1");
  const auto t = root.child("TextWM");
  EXPECT_STREQ(t.attribute("Name").value(), "mark 0");
  const auto names = ChildNames(t);
  ASSERT_GE(names.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 6),
            (std::vector<std::string>{"TextList", "Text", "PreViewImgStream", "Unitofwm", "Percentage", "StandardFont"}));
  EXPECT_EQ(names.back(), "wmSelected");
  // A text entry has exactly 52 elements, starting with TextList and ending with wmSelected.
  EXPECT_EQ(names.size(), 52u);
  // Doubles are written with eight decimals and no exponent, so 1e-9 comes out as 0.00000000.
  // Whole numbers such as fontstyle bold|underline (5) and Position WM_RB (8) are written as plain
  // integers.
  EXPECT_STREQ(t.child_value("marLeft"), "0.50000000");
  EXPECT_STREQ(t.child_value("marTop"), "72.00000000");
  EXPECT_STREQ(t.child_value("shadowdistance"), "-2.25000000");
  EXPECT_STREQ(t.child_value("fontcolor"), "16711680");
  EXPECT_STREQ(t.child_value("fontstyle"), "5");
  EXPECT_STREQ(t.child_value("Position"), "8");
  EXPECT_STREQ(t.child_value("Percentage"), "1");
  EXPECT_STREQ(root.child("ShapeWM").child_value("ArcRadius"), "0.00000000");
  EXPECT_STREQ(root.child("DynamicWM").child_value("LiveFontColor"), "-1");
  EXPECT_STREQ(root.child("DynamicWM").child_value("IsBackGround"), "0");
  EXPECT_STREQ(root.child("IamgeWM").child_value("Layout"), "2");

  TWatermarkList back;
  // The error text is read only when loading fails.
  ASSERT_TRUE(back.LoadFromFile(path)) << back.LoadErrors().front();
  ASSERT_EQ(back.Count(), 5);
  EXPECT_EQ(back.Version, "1.1");
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(back[i].Kind(), list[i].Kind());
    EXPECT_EQ(back[i].Name, list[i].Name);
    EXPECT_EQ(back[i].MarkGuid(), list[i].MarkGuid());
  }
  // ToText compares the whole list as text, beyond the kind, name and guid checked above.
  EXPECT_EQ(back.ToText(), list.ToText());
}

TEST(WatermarkList, ABadValueKeepsItsDefaultAndEveryOtherEntry) {
  const std::string xml = R"(<?xml version="1.0"?>
<WaterMarks><WatermarkVersion>1.1</WatermarkVersion>
<TextWM Name="first"><Text>one</Text><fontsize>big</fontsize><Opacity>300</Opacity><Position>42</Position>
  <marTop>1000000000000000000000000000000000000000000000</marTop><marLeft>-0.1234567891234</marLeft></TextWM>
<Unknown Name="skipped"/>
<TextWM Name="second"><Text>two</Text><Tilew>0</Tilew></TextWM>
<ShapeWM Name="third"><ShapeWidth>7</ShapeWidth></ShapeWM>
</WaterMarks>)";
  TWatermarkList list;
  // Loading reports false when any value is bad, yet it keeps every entry it could read: three of
  // them. The unknown element is skipped without an error.
  EXPECT_FALSE(list.LoadFromText(xml));
  EXPECT_EQ(list.LoadErrors().size(), 3u);  // fontsize, Opacity, Position
  ASSERT_EQ(list.Count(), 3);
  const auto& first = *list[0].As<TextWatermark>();
  EXPECT_EQ(first.Text, "one");
  // fontsize "big", Opacity 300 and Position 42 each keep their default (24, 255, WM_MM). The huge
  // marTop is clamped without an error, and marLeft is rounded to nine decimals.
  EXPECT_EQ(first.fontsize, 24);
  EXPECT_EQ(first.Opacity, 255);
  EXPECT_EQ(first.Position, WM_MM);
  EXPECT_EQ(first.marTop, TWatermarkSettings::kMaxDistance);  // clamped, not infinite
  EXPECT_DOUBLE_EQ(first.marLeft, -0.123456789);
  EXPECT_EQ(list[1].As<TextWatermark>()->Text, "two");
  EXPECT_EQ(list[2].As<ShapeWatermark>()->ShapeWidth, 7);

  // A file cut off in the middle still gives the entries before the damage.
  TWatermarkList cut;
  // Cut before the shape entry, the root is never closed: the load fails but keeps the two text
  // entries.
  EXPECT_FALSE(cut.LoadFromText(xml.substr(0, xml.find("<ShapeWM"))));
  EXPECT_EQ(cut.Count(), 2);
  TWatermarkList missing;
  // A missing file fails and leaves the list empty.
  EXPECT_FALSE(missing.LoadFromFile("/nonexistent/Default.wm"));
  EXPECT_EQ(missing.Count(), 0);
}

TEST(WatermarkList, AssignCopiesEverythingAndEntriesHaveTheirOwnGuid) {
  TextWatermark a, b;
  // A new mark gets its own 38-character guid. Assign copies the guid along with the other
  // settings, and it refuses a mark of another kind.
  EXPECT_NE(a.MarkGuid, b.MarkGuid);
  EXPECT_EQ(a.MarkGuid.size(), 38u);
  a.Text = "copy me";
  a.marBottom = 3;
  a.LinkWeb = "https://example.org/";
  ASSERT_TRUE(b.Assign(a));
  EXPECT_EQ(b.Text, "copy me");
  EXPECT_EQ(b.marBottom, 3);
  EXPECT_EQ(b.LinkWeb, a.LinkWeb);
  EXPECT_EQ(b.MarkGuid, a.MarkGuid);
  ShapeWatermark other;
  EXPECT_FALSE(other.Assign(a));

  TWatermarkList list;
  auto one = std::make_shared<TWaterMark>("one", kTextKind);
  auto two = std::make_shared<TWaterMark>("two", kPdfKind);
  list.Add(one);
  list.Add(two);
  // Remove finds the entry by pointer and returns false once it is no longer in the list. A kind
  // number of 2 is rejected with invalid_argument.
  EXPECT_TRUE(list.Remove(one.get()));
  EXPECT_FALSE(list.Remove(one.get()));
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0].Name, "two");
  EXPECT_THROW(TWaterMark("unused kind", 2), std::invalid_argument);
}

}  // namespace
}  // namespace veltrane::watermark
