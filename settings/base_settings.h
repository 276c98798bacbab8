#pragma once
// Settings objects whose published properties persist one-to-one as registry values under
// HKEY_CURRENT_USER\<RegistryKey>: the property name is the value name. Each class declares its
// published properties in a table (inherited ones first, then its own in declaration order);
// load, save and Assign walk that table.
//
//   TSecuritySet s;                         // defaults
//   s.RegistryKey = kSettingsKey;
//   s.LoadFromRegistry();                   // stored values replace the defaults
//   s.hTimeout = 120;
//   s.SaveToRegistry();

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace veltrane::settings {

// Kinds a property can have, and how each is stored: Boolean, Integer and Word as a DWORD,
// Double as text in the process locale's number format, String as a string value.
enum class PropertyKind { Boolean, Integer, Word, Double, String };

// Boolean, Integer and Word travel as int64_t, Double as double, String as std::string.
using PropertyValue = std::variant<int64_t, double, std::string>;

class TBaseSettings;

struct PropertyInfo {
  const char* name;
  PropertyKind kind;
  std::function<PropertyValue(const TBaseSettings&)> get;
  // The published setter: what loading uses.
  std::function<void(TBaseSettings&, const PropertyValue&)> set;
  // What Assign uses to copy a value; the setter when empty.
  std::function<void(TBaseSettings&, const PropertyValue&)> copy;
};

class TBaseSettings {
 public:
  TBaseSettings();
  virtual ~TBaseSettings();
  TBaseSettings(const TBaseSettings&) = delete;
  TBaseSettings& operator=(const TBaseSettings&) = delete;

  // Inherited from the component base: the object's name and a free integer.
  std::string Name;
  int32_t Tag = 0;
  // When true the object saves itself on destruction and loads itself in Loaded().
  bool AutoLoad = true;
  // Key below HKEY_CURRENT_USER; empty: load and save do nothing.
  std::string RegistryKey;
  // For runs that only read settings: loading does not create the key and destruction saves
  // nothing, so the registry files stay as they were.
  bool ReadOnly = false;

  // Names that load and save skip (compared without regard to case).
  const std::vector<std::string>& ExcludedNames() const { return excluded_; }
  bool IsExcluded(const std::string& name) const;

  // The published properties, inherited first.
  virtual const std::vector<PropertyInfo>& Properties() const;

  virtual void SaveToRegistry();
  virtual void LoadFromRegistry();
  // Copies every published property except Name from a source of the same class; false (and no
  // change) for any other class.
  virtual bool Assign(const TBaseSettings& source);
  // Called when the owning form finished loading: loads when AutoLoad.
  virtual void Loaded();

 protected:
  void Exclude(const std::string& name) { excluded_.push_back(name); }
  // Final classes call this from their destructor (the table is theirs, so the base cannot).
  void SaveOnDestroy();
  // Table entries for plain data members.
  template <class C>
  static PropertyInfo Prop(const char* name, bool C::*m);
  template <class C>
  static PropertyInfo Prop(const char* name, int32_t C::*m);
  template <class C>
  static PropertyInfo Prop(const char* name, uint16_t C::*m);
  template <class C>
  static PropertyInfo Prop(const char* name, double C::*m);
  template <class C>
  static PropertyInfo Prop(const char* name, std::string C::*m);
  // The inherited part of every table.
  static std::vector<PropertyInfo> BaseProperties();

 private:
  std::vector<std::string> excluded_;
  bool saved_on_destroy_ = false;
};

template <class C>
PropertyInfo TBaseSettings::Prop(const char* name, bool C::*m) {
  return {name, PropertyKind::Boolean,
          [m](const TBaseSettings& s) { return PropertyValue(int64_t{static_cast<const C&>(s).*m ? 1 : 0}); },
          [m](TBaseSettings& s, const PropertyValue& v) { static_cast<C&>(s).*m = std::get<int64_t>(v) != 0; },
          {}};
}

template <class C>
PropertyInfo TBaseSettings::Prop(const char* name, int32_t C::*m) {
  return {name, PropertyKind::Integer,
          [m](const TBaseSettings& s) { return PropertyValue(int64_t{static_cast<const C&>(s).*m}); },
          [m](TBaseSettings& s, const PropertyValue& v) {
            static_cast<C&>(s).*m = static_cast<int32_t>(std::get<int64_t>(v));
          },
          {}};
}

template <class C>
PropertyInfo TBaseSettings::Prop(const char* name, uint16_t C::*m) {
  return {name, PropertyKind::Word,
          [m](const TBaseSettings& s) { return PropertyValue(int64_t{static_cast<const C&>(s).*m}); },
          [m](TBaseSettings& s, const PropertyValue& v) {
            static_cast<C&>(s).*m = static_cast<uint16_t>(std::get<int64_t>(v));
          },
          {}};
}

template <class C>
PropertyInfo TBaseSettings::Prop(const char* name, double C::*m) {
  return {name, PropertyKind::Double,
          [m](const TBaseSettings& s) { return PropertyValue(static_cast<const C&>(s).*m); },
          [m](TBaseSettings& s, const PropertyValue& v) { static_cast<C&>(s).*m = std::get<double>(v); }, {}};
}

template <class C>
PropertyInfo TBaseSettings::Prop(const char* name, std::string C::*m) {
  return {name, PropertyKind::String,
          [m](const TBaseSettings& s) { return PropertyValue(static_cast<const C&>(s).*m); },
          [m](TBaseSettings& s, const PropertyValue& v) { static_cast<C&>(s).*m = std::get<std::string>(v); },
          {}};
}

// The one key all four settings objects use.
inline constexpr const char* kSettingsKey = "Software\\tarnwick-works\\Quillet\\Setting";

}  // namespace veltrane::settings
