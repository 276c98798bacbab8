#pragma once
// TWatermarkSettings: what the settings objects of the five watermark kinds share. Each kind
// publishes these members under its own property names, in its own declaration order (its
// table); the list file and Assign walk that table.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "settings/base_settings.h"
#include "watermark/watermark_types.h"

namespace veltrane::watermark {

// A value the list file may hold but a watermark cannot use; loading keeps the default.
class BadPropertyValue : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TWatermarkSettings : public settings::TBaseSettings {
 public:
  TWatermarkSettings();

  // The published properties of the kind, without the inherited Name and Tag (and the
  // settings-object plumbing), in declaration order: what the list file holds.
  std::vector<const settings::PropertyInfo*> StoredProperties() const;

  // Shared by every kind (each kind publishes them under its own names).
  TwmPosition Position = WM_MM;
  double marTop = 0, marLeft = 0, marRight = 0, marBottom = 0;
  TWmUnit Unitofwm = wmu_inch;
  bool Percentage = true;
  int32_t Opacity = 255;
  bool IsBackground = false;
  bool PageNo = false;
  std::string PageRange;
  bool PageOnlyEven = false;
  bool PageOnlyOdd = false;
  std::string PreviewImgStream;
  std::string MarkGuid;  // a new GUID for every new object
  bool wmSelected = false;

 protected:
  // An enumeration stored as its ordinal; an ordinal outside the type is a bad value.
  template <class C, class E>
  static settings::PropertyInfo EnumProp(const char* name, E C::*m, int count);
  // A whole number that must lie in [low, high].
  template <class C>
  static settings::PropertyInfo RangedProp(const char* name, int32_t C::*m, int32_t low, int32_t high);
  // A distance or size: clamped into [-kMaxDistance, kMaxDistance] so geometry stays finite.
  template <class C>
  static settings::PropertyInfo DistanceProp(const char* name, double C::*m);

 public:
  static constexpr double kMaxDistance = 1e6;
};

template <class C, class E>
settings::PropertyInfo TWatermarkSettings::EnumProp(const char* name, E C::*m, int count) {
  return {name, settings::PropertyKind::Integer,
          [m](const TBaseSettings& s) { return settings::PropertyValue(int64_t{static_cast<const C&>(s).*m}); },
          [m, count, name](TBaseSettings& s, const settings::PropertyValue& v) {
            const int64_t n = std::get<int64_t>(v);
            if (n < 0 || n >= count) throw BadPropertyValue(std::string(name) + " has no value " + std::to_string(n));
            static_cast<C&>(s).*m = static_cast<E>(n);
          },
          {}};
}

template <class C>
settings::PropertyInfo TWatermarkSettings::RangedProp(const char* name, int32_t C::*m, int32_t low, int32_t high) {
  return {name, settings::PropertyKind::Integer,
          [m](const TBaseSettings& s) { return settings::PropertyValue(int64_t{static_cast<const C&>(s).*m}); },
          [m, low, high, name](TBaseSettings& s, const settings::PropertyValue& v) {
            const int64_t n = std::get<int64_t>(v);
            if (n < low || n > high)
              throw BadPropertyValue(std::string(name) + " must lie in " + std::to_string(low) + " to " +
                                     std::to_string(high));
            static_cast<C&>(s).*m = static_cast<int32_t>(n);
          },
          {}};
}

template <class C>
settings::PropertyInfo TWatermarkSettings::DistanceProp(const char* name, double C::*m) {
  return {name, settings::PropertyKind::Double,
          [m](const TBaseSettings& s) { return settings::PropertyValue(static_cast<const C&>(s).*m); },
          [m](TBaseSettings& s, const settings::PropertyValue& v) {
            const double d = std::get<double>(v);
            static_cast<C&>(s).*m = d != d ? 0.0 : d > kMaxDistance ? kMaxDistance : d < -kMaxDistance ? -kMaxDistance : d;
          },
          {}};
}

}  // namespace veltrane::watermark
