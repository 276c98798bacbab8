/*
 * Implements the table-driven persistence. LoadFromRegistry and SaveToRegistry walk Properties(),
 * skip excluded names, and convert each entry by its kind between a PropertyValue and a registry
 * value. Assign copies through the same table between two objects of one class. Loaded and
 * SaveOnDestroy tie loading and saving to the object's life, governed by AutoLoad and ReadOnly.
 */
#include "settings/base_settings.h"

#include <iostream>
#include <typeinfo>

#include "platform/registry.h"
#include "settings/locale_number.h"

namespace veltrane::settings {

using platform::Hive;
using platform::Registry;
using platform::ValueKind;

namespace {

// Case is folded for ASCII only: any byte outside A-Z, including non-ASCII bytes, must match
// exactly.
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

void ReportIgnored(const std::string& key, const std::string& name, const std::string& why) {
  std::cerr << "veltrane: ignored the stored setting \"" << name << "\" in HKEY_CURRENT_USER\\" << key << " ("
            << why << "); using its default\n";
}

}  // namespace

// These four base properties stay in every table but are never loaded or saved.
TBaseSettings::TBaseSettings() : excluded_{"RegistryKey", "AutoLoad", "Name", "Tag"} {}

TBaseSettings::~TBaseSettings() = default;

bool TBaseSettings::IsExcluded(const std::string& name) const {
  for (const auto& n : excluded_)
    if (SameText(n, name)) return true;
  return false;
}

std::vector<PropertyInfo> TBaseSettings::BaseProperties() {
  return {
      Prop("Name", &TBaseSettings::Name),
      Prop("Tag", &TBaseSettings::Tag),
      Prop("AutoLoad", &TBaseSettings::AutoLoad),
      Prop("RegistryKey", &TBaseSettings::RegistryKey),
  };
}

const std::vector<PropertyInfo>& TBaseSettings::Properties() const {
  static const std::vector<PropertyInfo> table = BaseProperties();
  return table;
}

void TBaseSettings::LoadFromRegistry() {
  if (RegistryKey.empty()) return;
  Registry reg(Hive::CurrentUser);
  // A read-only run never creates the key; otherwise the key is opened or created writable, and
  // read-only access is tried when that fails.
  const bool opened = ReadOnly ? reg.OpenKeyReadOnly(RegistryKey)
                               : reg.OpenKey(RegistryKey, true) || reg.OpenKeyReadOnly(RegistryKey);
  if (!opened) return;
  for (const PropertyInfo& p : Properties()) {
    if (IsExcluded(p.name)) continue;
    // A missing value keeps the default silently; one of the wrong form is reported.
    const auto wrong_form = [&](const char* why) {
      if (reg.ValueExists(p.name)) ReportIgnored(RegistryKey, p.name, why);
    };
    switch (p.kind) {
      case PropertyKind::Boolean:
      case PropertyKind::Integer:
      case PropertyKind::Word: {
        const auto v = reg.ReadDWord(p.name);
        if (!v) {
          wrong_form("not a DWORD");
          continue;
        }
        // Integer sign-extends the 32-bit value, while Boolean and Word take it unsigned: a stored
        // 0xFFFFFFFF gives -1 for an Integer, 65535 for a Word once its setter narrows it, and
        // true for a Boolean.
        const int64_t ordinal =
            p.kind == PropertyKind::Integer ? int64_t{static_cast<int32_t>(*v)} : int64_t{*v};
        p.set(*this, ordinal);
        break;
      }
      case PropertyKind::Double: {
        const auto text = reg.ReadString(p.name);
        if (!text) {
          wrong_form("not a string");
          continue;
        }
        // Text that does not parse as a number in the current locale's format is reported, and the
        // default is kept.
        const auto v = ParseLocaleDouble(*text);
        if (!v) {
          ReportIgnored(RegistryKey, p.name, "\"" + *text + "\" is not a number here");
          continue;
        }
        p.set(*this, *v);
        break;
      }
      case PropertyKind::String: {
        const auto v = reg.ReadString(p.name);
        if (!v) {
          wrong_form("not a string");
          continue;
        }
        p.set(*this, *v);
        break;
      }
    }
  }
}

void TBaseSettings::SaveToRegistry() {
  if (RegistryKey.empty()) return;
  platform::RegistryBatch batch(Hive::CurrentUser);  // one file write for all values
  Registry reg(Hive::CurrentUser);
  if (!reg.OpenKey(RegistryKey, true)) return;
  for (const PropertyInfo& p : Properties()) {
    if (IsExcluded(p.name)) continue;
    const PropertyValue v = p.get(*this);
    switch (p.kind) {
      case PropertyKind::Boolean:
      case PropertyKind::Integer:
      case PropertyKind::Word:
        // The cast keeps negative Integers round-trippable: -1 is written as 0xFFFFFFFF and
        // sign-extended back to -1 on load.
        reg.WriteDWord(p.name, static_cast<uint32_t>(std::get<int64_t>(v)));
        break;
      case PropertyKind::Double:
        reg.WriteString(p.name, FormatLocaleDouble(std::get<double>(v)));
        break;
      case PropertyKind::String:
        reg.WriteString(p.name, std::get<std::string>(v));
        break;
    }
  }
}

bool TBaseSettings::Assign(const TBaseSettings& source) {
  // Matching dynamic types guarantee one shared Properties() table, which the getters need because
  // they cast the source to the concrete class.
  if (typeid(source) != typeid(*this)) return false;
  if (&source == this) return true;
  // Same class, same table: property i of the source is property i of this object.
  for (const PropertyInfo& p : Properties()) {
    // Name is the only property left out of the copy; RegistryKey, AutoLoad and Tag are copied
    // with the rest.
    if (SameText(p.name, "Name")) continue;
    (p.copy ? p.copy : p.set)(*this, p.get(source));
  }
  return true;
}

void TBaseSettings::Loaded() {
  if (AutoLoad) LoadFromRegistry();
}

void TBaseSettings::SaveOnDestroy() {
  // The flag makes any later call a no-op, so the values are saved at most once.
  if (saved_on_destroy_) return;
  saved_on_destroy_ = true;
  if (AutoLoad && !ReadOnly) SaveToRegistry();
}

}  // namespace veltrane::settings
