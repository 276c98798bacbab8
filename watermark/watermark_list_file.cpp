// TWatermarkList: reading and writing the list file.
#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/atomic_file.h"
#include "watermark/watermark_list.h"

namespace veltrane::watermark {
namespace {

using settings::PropertyInfo;
using settings::PropertyKind;
using settings::PropertyValue;

// Accepts only an optional minus sign and digits that fill the whole text, within int32. "12"
// gives 12, while " 12", "+12", "1.0" and "3000000000" give nullopt.
std::optional<int64_t> ParseStrictInteger(std::string_view text) {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return v;
}

// Every kind other than Double and String is written from its int64 value.
std::string FormatValue(const PropertyInfo& p, const PropertyValue& v) {
  switch (p.kind) {
    case PropertyKind::Double: return FormatListDouble(std::get<double>(v));
    case PropertyKind::String: return std::get<std::string>(v);
    default: return std::to_string(std::get<int64_t>(v));
  }
}

// Sets one property from its element text; throws BadPropertyValue when the text cannot be it.
void ReadValue(TWatermarkSettings& s, const PropertyInfo& p, std::string_view text) {
  // The property's setter may also throw BadPropertyValue, for an enumeration or ranged number
  // outside its bounds.
  switch (p.kind) {
    case PropertyKind::Double: {
      const auto v = ParseListDouble(text);
      if (!v) throw BadPropertyValue(std::string(p.name) + " is not a number: \"" + std::string(text) + "\"");
      p.set(s, *v);
      return;
    }
    case PropertyKind::String: p.set(s, std::string(text)); return;
    default: {
      const auto v = ParseStrictInteger(text);
      if (!v) throw BadPropertyValue(std::string(p.name) + " is not a whole number: \"" + std::string(text) + "\"");
      p.set(s, *v);
      return;
    }
  }
}

}  // namespace

std::string FormatListDouble(double value) {
  // Values the shortest form would write with an exponent are written as zero.
  const double a = std::fabs(value);
  // Values of 1e15 and above, values below 1e-5 other than zero, NaN and infinities all come out
  // as eight zero decimals: 3e-6 writes "0.00000000".
  if (!std::isfinite(value) || a >= 1e15 || (a != 0 && a < 1e-5)) return "0.00000000";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.8f", value);
  std::string text = buffer;
  if (text.size() < 8) text.insert(0, 8 - text.size(), '0');
  return text;
}

std::optional<double> ParseListDouble(std::string_view text) {
  size_t i = 0;
  // Reads a sign, then the integer digits, then up to nine decimals. "-12.5" builds 12, adds 0.5
  // and returns -12.5, while "-" or "." alone has no digit and gives nullopt.
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  double value = 0;
  bool digits = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    double unit = 0.1;
    // Decimal digits past the ninth are not read, so 0.1234567891 gives 0.123456789.
    for (int n = 0; n < 9 && i < text.size() && text[i] >= '0' && text[i] <= '9'; ++n, ++i, unit /= 10) {
      value += (text[i] - '0') * unit;
      digits = true;
    }
  }
  // A very long run of digits can overflow to infinity, which is refused here.
  if (!digits || !std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

bool TWatermarkList::LoadFromFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A read failure replaces any earlier errors and leaves the entries untouched.
  if (!in || !(text << in.rdbuf())) {
    errors_ = {path.string() + ": cannot be read"};
    return false;
  }
  return LoadFromText(text.str());
}

bool TWatermarkList::LoadFromText(std::string_view xml) {
  // Errors start fresh on each load, while entries are appended to those already in the list.
  errors_.clear();
  pugi::xml_document doc;
  // A damaged file still yields the entries before the damage.
  const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!parsed) errors_.push_back(std::string("damaged at byte ") + std::to_string(parsed.offset) + ": " + parsed.description());
  const pugi::xml_node root = doc.child("WaterMarks");
  if (const pugi::xml_node version = root.child("WatermarkVersion")) Version = version.text().get();
  for (const pugi::xml_node element : root.children()) {
    if (element.type() != pugi::node_element) continue;
    const int kind = TWaterMark::KindOfElement(element.name());
    // Elements that name no kind, WatermarkVersion among them, are passed over.
    if (kind < 0) continue;
    // A missing Name attribute gives an empty name.
    auto entry = std::make_shared<TWaterMark>(element.attribute("Name").value(), kind);
    for (const PropertyInfo* p : entry->Settings().StoredProperties()) {
      const pugi::xml_node value = element.child(p->name);
      // An absent property element keeps the kind's default.
      if (!value) continue;
      try {
        ReadValue(entry->Settings(), *p, value.text().get());
      } catch (const BadPropertyValue& bad) {
        errors_.push_back("watermark \"" + entry->Name + "\": " + bad.what() + "; its default is kept");
      }
    }
    Add(std::move(entry));
  }
  // Also false when the XML was damaged, even if entries were read.
  return errors_.empty();
}

std::string TWatermarkList::ToText() const {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  pugi::xml_node root = doc.append_child("WaterMarks");
  // The version written is always 1.1, whatever Version was read.
  root.append_child("WatermarkVersion").text().set("1.1");
  for (const auto& entry : entries_) {
    const char* element = TWaterMark::ElementName(entry->Kind());
    if (!*element) continue;
    pugi::xml_node node = root.append_child(element);
    node.append_attribute("Name") = entry->Name.c_str();
    for (const PropertyInfo* p : entry->Settings().StoredProperties())
      node.append_child(p->name).text().set(FormatValue(*p, p->get(entry->Settings())).c_str());
  }
  std::ostringstream out;
  doc.save(out, "  ");
  return out.str();
}

bool TWatermarkList::SaveToFile(const std::filesystem::path& path) const {
  return platform::WriteFileAtomically(path, ToText());
}

}  // namespace veltrane::watermark
