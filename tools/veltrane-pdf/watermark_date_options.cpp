/*
 * Parses `veltrane-pdf watermark IN OUT --date FORMAT ...` into one dynamic date watermark.
 * AsksForDateWatermark decides, by scanning for --date, whether this parser applies at all.
 * ParseDateWatermark then walks the arguments once: it collects words without a leading "--" as
 * files, sets --odd and --even itself, and hands every other option with the following argument to
 * TakeOption, which checks the value and writes it into the watermark. The first problem stops
 * parsing and comes back as text, and an empty string means success. Options apply in order, so a
 * repeated option keeps its last value.
 */
#include "watermark_date_options.h"

#include <algorithm>
#include <cstdlib>

#include "option_values.h"

namespace veltrane::tool {

const char* const kDateWatermarkUsage =
    "       veltrane-pdf watermark IN OUT --date FORMAT [date options]\n"
    "  --date FORMAT      a field per page that shows the date the PDF is opened or printed, in a\n"
    "                     viewer that runs document scripts: text with date patterns in braces,\n"
    "                     e.g. \"printed {mm/dd/yyyy HH:MM}\"; %Title% and the like are expanded\n"
    "  date options: --name, --pages, --odd, --even, --position and --margins as above, and\n"
    "  --font NAME        a standard font (Courier, Helvetica-Bold, Times-Roman, ...; default Courier)\n"
    "  --size PT          text size in points (default 24)\n"
    "  --color RRGGBB     text colour (default 0000FF)\n"
    "  --border RRGGBB    border colour, or \"none\" (default C0B4DA)\n"
    "  --border-width N   border width in points (default 1)\n"
    "  --border-style S   solid, dashed, beveled, inset or underline (default solid)\n"
    "  --fill RRGGBB      background colour, or \"none\" (default C0B4DA)\n"
    "  --offset X,Y       move the field from its position by X right and Y down, in points\n";

namespace {

// The index in this table becomes the TwmPosition value: LT is 0, MM is 4, RB is 8.
constexpr const char* kPositions[] = {"LT", "LM", "LB", "MT", "MM", "MB", "RT", "RM", "RB"};
// The index is stored as BorderStyle; for example, "inset" is stored as 3.
constexpr const char* kBorderStyles[] = {"solid", "dashed", "beveled", "inset", "underline"};

std::string TakeOption(const std::string& option, const std::string& v, std::string& name,
                       watermark::TliveWatermark& w) {
  int n = 0;
  int32_t color = 0;
  if (option == "--date") {
    w.LiveFormat = v;
  } else if (option == "--name") {
    name = v;
  } else if (option == "--pages") {
    w.PageNo = true;
    w.PageRange = v;
  } else if (option == "--font") {
    // Accepts both the PDF name and the font-list name; the result is the standard font's index
    // from 0 to 13, and -1 means neither name matched.
    n = StandardFontNumber(v);
    if (n < 0) return "--font of a date field must be a standard font (Courier, Helvetica, Times-Roman, ...)";
    w.LiveFont = n;
  } else if (option == "--size") {
    if (!ParseInt(v, n) || n < 1 || n > 1000) return "--size must be a whole number of points from 1 to 1000";
    w.LiveFontSize = n;
  } else if (option == "--color") {
    if (!ParseColor(v, color)) return "--color wants RRGGBB, e.g. FF0000";
    w.LiveFontColor = color;
  } else if (option == "--border" || option == "--fill") {
    // "none" only switches the border or fill off and keeps the stored colour; for example,
    // "--fill none" clears NeedFillColor and leaves BorderFillColor as it was.
    const bool none = v == "none";
    if (!none && !ParseColor(v, color)) return option + " wants RRGGBB or none";
    if (option == "--border") w.LiveBorder = !none, w.BorderColor = none ? w.BorderColor : color;
    else w.NeedFillColor = !none, w.BorderFillColor = none ? w.BorderFillColor : color;
  } else if (option == "--border-width") {
    if (!ParseInt(v, n) || n < 0 || n > 100) return "--border-width must be 0 to 100 points";
    w.BorderWidth = n;
  } else if (option == "--border-style") {
    const auto* found = std::find(std::begin(kBorderStyles), std::end(kBorderStyles), v);
    if (found == std::end(kBorderStyles)) return "--border-style must be solid, dashed, beveled, inset or underline";
    w.BorderStyle = static_cast<int32_t>(found - std::begin(kBorderStyles));
  } else if (option == "--position") {
    const auto* found = std::find(std::begin(kPositions), std::end(kPositions), v);
    if (found == std::end(kPositions)) return "--position must be one of LT LM LB MT MM MB RT RM RB";
    w.Position = static_cast<watermark::TwmPosition>(found - std::begin(kPositions));
  } else if (option == "--margins") {
    double m[4];
    if (std::string problem = ParseMargins(v, m); !problem.empty()) return problem;
    w.marTop = m[0], w.marLeft = m[1], w.marRight = m[2], w.marBottom = m[3];
  } else if (option == "--offset") {
    // "10,-5" moves the field 10 right and 5 up; "10" alone or three parts fail the count check.
    const auto parts = SplitCommas(v);
    int x = 0, y = 0;
    if (parts.size() != 2 || !ParseInt(parts[0], x) || !ParseInt(parts[1], y) || std::abs(x) > 100000 ||
        std::abs(y) > 100000)
      return "--offset wants two whole numbers of points: X,Y";
    w.LiveposX = x, w.LiveposY = y;
  } else {
    // In date mode any option not listed here is an error, unlike the other watermark parsers,
    // which pass unknown options on.
    return "unknown option " + option + " (with --date)";
  }
  return "";
}

}  // namespace

bool AsksForDateWatermark(const std::vector<std::string>& args) {
  const auto has = [&](const char* a) { return std::find(args.begin(), args.end(), a) != args.end(); };
  // Whole arguments are compared wherever they stand; a "--help" or "-h" anywhere makes this
  // false.
  return has("--date") && !has("--help") && !has("-h");
}

std::string ParseDateWatermark(const std::vector<std::string>& args, std::vector<std::string>& files, std::string& name,
                               watermark::TliveWatermark& w) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Any argument without a leading "--" counts as a file, including "-" and single-dash words
    // such as "-h".
    if (a.size() < 2 || a[0] != '-' || a[1] != '-') {
      files.push_back(a);
    } else if (a == "--odd" || a == "--even") {
      (a == "--odd" ? w.PageOnlyOdd : w.PageOnlyEven) = true;
    } else if (i + 1 >= args.size()) {
      // An option that is the last argument has no value to take.
      return "option " + a + " needs a value";
    } else if (std::string problem = TakeOption(a, args[++i], name, w); !problem.empty()) {
      return problem;
    }
  }
  // Exactly two files are required; one or three give this message.
  if (files.size() != 2) return "needs IN and OUT";
  return "";
}

}  // namespace veltrane::tool
