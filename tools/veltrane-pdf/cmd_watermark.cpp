// veltrane-pdf watermark IN OUT: stamps watermarks from a list file, or one text, date, image,
// PDF-page or shape watermark given by options, on a PDF. If any watermark fails nothing is written.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command_registry.h"
#include "document_checks.h"
#include "image_watermark_options.h"
#include "option_values.h"
#include "watermark_options.h"
#include "pdf/content/engine.h"
#include "watermark/text_watermark.h"
#include "watermark/watermark_list.h"
#include "watermark_date_options.h"

namespace {

using veltrane::watermark::TextWatermark;
using veltrane::watermark::TWaterMark;
using veltrane::watermark::TWatermarkList;
using veltrane::tool::ParseColor;
using veltrane::tool::ParseLayout;
using veltrane::tool::SplitCommas;
using veltrane::tool::TakeCommonOption;
using veltrane::tool::TakePdfOption;
using veltrane::tool::TakeShapeOption;
using veltrane::tool::kPdfShapeUsage;
using veltrane::tool::ParseInt;
using veltrane::tool::StandardFontNumber;

// Printed together with the date, image and PDF/shape usage texts, both for --help and after
// problems.
constexpr const char* kUsage =
    "usage: veltrane-pdf watermark IN OUT --list FILE [--only NAME[,NAME...]]\n"
    "       veltrane-pdf watermark IN OUT --text TEXT [options]\n"
    "       veltrane-pdf watermark IN OUT --image FILE [--size W,H] [--transparent RRGGBB] [options]\n"
    "       veltrane-pdf watermark IN OUT --pdf FILE [--pdf-pages RANGE] [options]\n"
    "       veltrane-pdf watermark IN OUT --shape line|box|circle [options]\n"
    "  --list FILE        apply the watermarks of a list file (\"Default.wm\"), in order\n"
    "  --only NAMES       only the entries with these names (comma-separated)\n"
    "  --text TEXT        the text; macros such as %PageNumber%, %PageTotal%, %Title%, %Filename%,\n"
    "                     %LocalDate% are expanded\n"
    "  --name NAME        the name the document remembers the watermark by (default \"Watermark\")\n"
    "  --pages RANGE      e.g. \"2,4-6,-1\" (-1 is the last page, 1--1 every page)\n"
    "  --odd | --even     odd or even pages only\n"
    "  --font NAME        a standard font (Helvetica, Times-Bold, Courier, ...) or an installed\n"
    "                     family (\"DejaVu Sans\"), embedded as a subset of the characters drawn\n"
    "  --no-subset        an installed family is used without a subset\n"
    "  --size PT          text size in points (default 24)\n"
    "  --color RRGGBB     text colour (default 0000FF)\n"
    "  --opacity 0-255    255 opaque (default)\n"
    "  --rotation DEG     counter-clockwise degrees\n"
    "  --position P       LT LM LB MT MM MB RT RM RB: column left/middle/right, row top/middle/bottom\n"
    "  --margins T,L,R,B  margin area; a value between 0 and 1 is a fraction of the page, else points\n"
    "  --layout L         fit (natural size, default), stretch (scaled to the margin area), origin\n"
    "  --tile W,H         repeat across the page with this spacing in points\n"
    "  --background       behind the page content\n"
    "  --shadow RRGGBB    a shadow copy in this colour, 10 points away at 30 degrees\n"
    "  --highlight RRGGBB a box of this colour behind the text\n"
    "  --link URL         a web link over the watermark\n";

// Prints the problem, then all four usage texts, and returns 2 for a bad command line.
int Usage(const std::string& problem) {
  std::cerr << "veltrane-pdf watermark: " << problem << "\n" << kUsage << veltrane::tool::kDateWatermarkUsage
            << veltrane::tool::kImageUsage << kPdfShapeUsage;
  return 2;
}

// One option of the text watermark; "" when it was taken, else the problem.
std::string TakeOption(TextWatermark& w, const std::string& option, const std::string& v) {
  // Options shared by every kind go to TakeCommonOption first. When it claims the option, its
  // problem text, which is empty on success, is returned at once. Only the remaining options are
  // read as text-specific.
  int n = 0;
  if (std::string problem; TakeCommonOption(w, option, v, problem)) return problem;
  if (option == "--text") {
    w.Text = v;
  } else if (option == "--font") {
    w.StandardFont = StandardFontNumber(v);
    if (w.StandardFont < 0) w.fontname = v;
  } else if (option == "--size") {
    // The text size is a whole number of points from 1 to 1000.
    if (!ParseInt(v, n) || n < 1 || n > 1000) return "--size must be a whole number of points from 1 to 1000";
    w.fontsize = n;
  } else if (option == "--color" || option == "--shadow" || option == "--highlight") {
    int32_t color = 0;
    if (!ParseColor(v, color)) return option + " wants RRGGBB, e.g. FF0000";
    if (option == "--color") w.fontcolor = color;
    // The comma expressions turn the feature on and store its colour in one statement.
    if (option == "--shadow") w.Shadowuse = true, w.shadowColor = color;
    if (option == "--highlight") w.highlight = true, w.highlightColor = color;
  } else if (option == "--rotation") {
    if (!ParseInt(v, n)) return "--rotation must be whole degrees";
    // C++ keeps the sign of the dividend, so 725 becomes 5 and -450 becomes -90.
    w.Rotation = n % 360;
  } else if (option == "--layout") {
    const auto layout = ParseLayout(v);
    if (!layout) return "--layout must be fit, stretch or origin";
    w.Layout = *layout;
  } else if (option == "--tile") {
    // Exactly two whole numbers are needed, each at most 100000 in absolute value: "20,30" gives
    // Tilew 20 and Tileh 30.
    const auto parts = SplitCommas(v);
    int x = 0, y = 0;
    if (parts.size() != 2 || !ParseInt(parts[0], x) || !ParseInt(parts[1], y) || std::abs(x) > 100000 ||
        std::abs(y) > 100000)
      return "--tile wants the spacing as two whole numbers: W,H";
    w.IsTile = true, w.Tilew = x, w.Tileh = y;
  } else if (option == "--link") {
    w.LinkAdd = true, w.LinkIsWeb = true, w.LinkWeb = v;
  } else {
    return "unknown option " + option;
  }
  return "";
}

// Declared ahead because RunDateWatermark and RunWatermark both end in it, and it is defined after
// them.
int ApplyAndSave(const std::vector<std::string>& files, const TWatermarkList& list);

// One dynamic watermark given by the date options.
int RunDateWatermark(const std::vector<std::string>& args) {
  // ParseDateWatermark fills the file list, the watermark's name and its live settings from all
  // the arguments. A non-empty result is the problem to report.
  std::vector<std::string> files;
  auto mark = std::make_shared<TWaterMark>("Date", veltrane::watermark::kLiveKind);
  auto& live = *mark->As<veltrane::watermark::TliveWatermark>();
  if (std::string problem = veltrane::tool::ParseDateWatermark(args, files, mark->Name, live); !problem.empty())
    return Usage(problem);
  TWatermarkList list;
  list.Add(mark);
  return ApplyAndSave(files, list);
}

// The options that name the kind of the one watermark described by options.
constexpr struct {
  // The exact argument text that selects the kind, such as "--text", matched against whole
  // arguments.
  const char* option;
  int kind;
} kKindOptions[] = {{"--text", veltrane::watermark::kTextKind},
                    {"--pdf", veltrane::watermark::kPdfKind},
                    {"--shape", veltrane::watermark::kShapeKind}};

// The kinds the options name, and the kind options as one text for messages.
std::vector<int> KindsNamed(const std::vector<std::string>& args) {
  // Collects the kinds in table order for every option text that appears anywhere among the
  // arguments; more than one found is rejected by the caller.
  std::vector<int> kinds;
  for (const auto& k : kKindOptions)
    if (std::find(args.begin(), args.end(), k.option) != args.end()) kinds.push_back(k.kind);
  return kinds;
}
// Joins the option texts with ", ", giving "--text, --pdf, --shape".
std::string KindOptionNames() {
  std::string names;
  for (const auto& k : kKindOptions) names += std::string(names.empty() ? "" : ", ") + k.option;
  return names;
}

// One option of the watermark the options describe, by its kind.
std::string TakeKindOption(TWaterMark& mark, const std::string& option, const std::string& v) {
  // As<> gives a pointer only when the mark is of that kind. Any other mark, including the
  // text-kind mark made for --image, is handled as a text watermark.
  if (auto* pdf = mark.As<veltrane::watermark::PdfWatermark>()) return TakePdfOption(*pdf, option, v);
  if (auto* shape = mark.As<veltrane::watermark::ShapeWatermark>()) return TakeShapeOption(*shape, option, v);
  return TakeOption(*mark.As<TextWatermark>(), option, v);
}

int RunWatermark(const std::vector<std::string>& args) {
  // A request for a date watermark hands every argument to the date path, which does its own
  // parsing.
  if (veltrane::tool::AsksForDateWatermark(args)) return RunDateWatermark(args);
  std::vector<std::string> files;
  std::string list_file, only, name = "Watermark";
  bool has_text_options = false;
  const std::vector<int> kinds = KindsNamed(args);
  veltrane::tool::ImageOptions image;
  const bool has_image = std::find(args.begin(), args.end(), "--image") != args.end();
  // At most one of --text, --pdf, --shape and --image may appear; "--text A --image B" counts 2
  // and is rejected.
  if (kinds.size() + (has_image ? 1 : 0) > 1)
    return Usage("one watermark kind at a time: " + KindOptionNames() + ", --image");
  // An image watermark takes the options it shares with the text watermark from a text one.
  auto mark = std::make_shared<TWaterMark>(name, kinds.empty() ? veltrane::watermark::kTextKind : kinds.front());
  // Page selection and background flags are written straight into the mark's shared settings.
  auto& settings = mark->Settings();
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage << veltrane::tool::kDateWatermarkUsage << veltrane::tool::kImageUsage << kPdfShapeUsage;
      return 0;
    }
    // Arguments not starting with "--" are IN and OUT; "-h" was already caught above.
    if (a.size() < 2 || a[0] != '-' || a[1] != '-') {
      files.push_back(a);
      continue;
    }
    // These four options take no value. Each counts as a single-watermark option, so each one
    // clashes with --list.
    if (a == "--odd" || a == "--even" || a == "--background" || a == "--no-subset") {
      if (a == "--odd") settings.PageOnlyOdd = true;
      if (a == "--even") settings.PageOnlyEven = true;
      if (a == "--background") settings.IsBackground = true;
      if (a == "--no-subset") {
        // --no-subset is allowed whenever the mark is text kind, which also covers --image.
        if (auto* text = mark->As<TextWatermark>()) text->Embed = false;
        else return Usage("--no-subset goes with --text");
      }
      has_text_options = true;
      continue;
    }
    if (i + 1 >= args.size()) return Usage("option " + a + " needs a value");
    const std::string& v = args[++i];
    if (a == "--list") list_file = v;
    else if (a == "--only") only = v;
    else if (a == "--name") mark->Name = v;
    else if (std::string problem; has_image && veltrane::tool::TakeImageOption(image, a, v, problem)) {
      if (!problem.empty()) return Usage(problem);
      has_text_options = true;
    }
    else if (const std::string problem = TakeKindOption(*mark, a, v); !problem.empty()) return Usage(problem);
    else has_text_options = true;
  }
  // Checks IN and OUT first, then that a source was named, then that --list and single-watermark
  // options are not both given, then that --only is used only with --list.
  if (files.size() != 2) return Usage("needs IN and OUT");
  if (list_file.empty() && kinds.empty() && !has_image)
    return Usage("needs --list FILE, --date FORMAT, --image FILE or one of " + KindOptionNames());
  if (!list_file.empty() && has_text_options) return Usage("--list and the options of one text watermark exclude each other");
  if (!only.empty() && list_file.empty()) return Usage("--only goes with --list");

  TWatermarkList list;
  // Loads the whole list file, then copies into the list, in file order, the entries whose names
  // were asked for.
  if (!list_file.empty()) {
    TWatermarkList all;
    if (!all.LoadFromFile(list_file)) {
      for (const auto& error : all.LoadErrors()) std::cerr << "veltrane-pdf watermark: " << list_file << ": " << error << "\n";
      return 1;
    }
    const auto names = SplitCommas(only);
    std::set<std::string> wanted(names.begin(), names.end()), seen;
    for (int i = 0; i < all.Count(); ++i) {
      // An empty wanted set keeps every entry; every entry carrying a wanted name is kept,
      // duplicates included.
      if (!wanted.empty() && !wanted.count(all[i].Name)) continue;
      seen.insert(all[i].Name);
      list.Add(all.Entry(i));
    }
    // Each name given to --only must match at least one entry. For example, "--only A,B" with no
    // "B" in the file exits 1 before anything is written.
    for (const auto& n : wanted)
      if (!seen.count(n)) {
        std::cerr << "veltrane-pdf watermark: " << list_file << ": no watermark named \"" << n << "\"\n";
        return 1;
      }
  } else if (has_image) {
    std::string problem;
    // The image watermark is built from the image options plus the text mark that collected the
    // shared options. A null result comes with the problem text.
    auto entry = veltrane::tool::MakeImageWatermark(mark->Name, image, *mark->As<TextWatermark>(), problem);
    if (!entry) {
      std::cerr << "veltrane-pdf watermark: " << problem << "\n";
      return 1;
    }
    list.Add(entry);
  } else {
    // A text, PDF or shape mark is applied as it was built from the options.
    list.Add(mark);
  }
  return ApplyAndSave(files, list);
}

// Applies the list to IN and writes OUT; nothing is written when a watermark fails.
int ApplyAndSave(const std::vector<std::string>& files, const TWatermarkList& list) {
  // Loads IN, refuses encrypted input, applies every watermark of the list, and saves OUT only if
  // all of them succeeded.
  veltrane::pdf::TPDFEngine engine;
  if (engine.LoadFromFile(files[0]) != 1) {
    veltrane::tool::ReportUnreadable("watermark", files[0], engine.LastErrorText());
    return 1;
  }
  // Encrypted files are refused outright here, rather than through Refuse as in the other
  // commands.
  if (engine.Encrypted()) {
    // Stamping would have to drop the protection; that is for decrypt to do, knowingly.
    std::cerr << "veltrane-pdf watermark: " << files[0] << ": encrypted; decrypt it first\n";
    return 1;
  }
  // The context carries the output path and a logger that prefixes each line with the command
  // name.
  const veltrane::watermark::ApplyContext context{
      files[1], {}, [](const std::string& line) { std::cerr << "veltrane-pdf watermark: " << line << "\n"; }};
  std::vector<std::string> failed;
  // On failure, `failed` holds the names of the watermarks that failed. Each is reported, and OUT
  // is never saved.
  if (!list.ApplyTo(engine, context, &failed)) {
    for (const auto& n : failed) std::cerr << "veltrane-pdf watermark: watermark \"" << n << "\" failed; nothing written\n";
    return 1;
  }
  engine.SetCompactSave(veltrane::tool::CompactOutput());
  if (engine.SaveToFile(files[1]) != 1) {
    std::cerr << "veltrane-pdf watermark: " << files[1] << ": cannot write the PDF\n";
    return 1;
  }
  // Success is 0 without consulting the engine's read warnings.
  return 0;
}

}  // namespace

// Registers the command as "watermark"; the synopsis lists the alternative sources in parentheses.
VELTRANE_PDF_COMMAND(watermark,
                     "watermark IN OUT (--list FILE [--only NAMES] | --text TEXT | --date FORMAT | --image FILE |"
                     " --pdf FILE | --shape KIND) [options]",
                     "stamp watermarks from a list file, or one text, print-date, image, PDF-page or shape watermark,"
                     " on the pages asked",
                     RunWatermark);
